// SPDX-License-Identifier: GPL-3.0-or-later
// The room's glTF model as Qt Quick 3D's own importer reads it: it loads, and each named node
// stands where the plan puts it, in the scene's metres with y up.
#include "planner/cad/gltf_model.h"
#include "planner/geometry.h"

#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuick3DObject>
#include <QUrl>
#include <QVector3D>

#include <algorithm>
#include <string>
#include <vector>
#include <memory>

namespace cinequill::planner {
namespace {

TEST(GltfRuntimeLoader, TheRoomLoadsWithEveryNodeWhereThePlanPutsIt)
{
    korvana::testing::qtApplication<QGuiApplication>();
    korvana::testing::ScratchDirectory dir("cinequill-room-model");
    Plan plan;
    plan.speakerLayout = SpeakerLayout::Layout9_1_6;
    plan.seating.rows = 3;
    plan.seating.risersM = {0, 0.3, 0.6};
    const auto path = dir / "room.glb";
    ASSERT_EQ(writeGltfModel(plan, path.string()), std::nullopt);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
        import QtQuick
        import QtQuick3D
        import QtQuick3D.AssetUtils
        View3D {
            readonly property alias loader: loader
            RuntimeLoader { id: loader; source: "%1" }
        })")
                          .arg(QUrl::fromLocalFile(QString::fromStdString(path.string())).toString())
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* loader = view->property("loader").value<QQuick3DObject*>();
    ASSERT_TRUE(loader);
    ASSERT_EQ(loader->property("status").toInt(), 1) << loader->property("errorString").toString().toStdString();

    // Qt 6.4's loader keeps no node names: each thing is looked for by where it stands, the
    // model's (x, z, y) in the scene's metres with y up.
    std::vector<QVector3D> models;
    for (const auto* node : loader->findChildren<QQuick3DObject*>())
        if (node->inherits("QQuick3DModel"))
            models.push_back(node->property("scenePosition").value<QVector3D>());
    const auto found = [&](const Point3& planned) {
        const QVector3D expected(static_cast<float>(planned.x), static_cast<float>(planned.z), static_cast<float>(planned.y));
        return std::any_of(models.begin(), models.end(), [&](const QVector3D& at) { return (at - expected).length() < 1e-4f; });
    };
    const double W = plan.room.widthM, L = plan.room.lengthM, H = plan.room.heightM;
    std::vector<std::pair<std::string, Point3>> expected = {
        {"Floor", {W / 2, L / 2, 0}},     {"Ceiling", {W / 2, L / 2, H}},    {"Screen wall", {W / 2, 0, H / 2}},
        {"Back wall", {W / 2, L, H / 2}}, {"Left wall", {0, L / 2, H / 2}},  {"Right wall", {W, L / 2, H / 2}},
        {"Projector", lensPosition(plan)},
    };
    for (const auto& speaker : effectiveSpeakers(plan))
        expected.push_back({std::string(roleName(speaker.role)), {speaker.xM, speaker.yM, speaker.zM}});
    int number = 0;
    for (const auto& sub : effectiveSubwoofers(plan))
        expected.push_back({"Subwoofer " + std::to_string(++number), {sub.xM, sub.yM, sub.zM}});
    for (int r = 1; r <= plan.seating.rows; ++r)
        for (int j = 1; j <= plan.seating.seatsPerRow; ++j)
            expected.push_back({"Row " + std::to_string(r) + " seat " + std::to_string(j),
                                {seatX(plan, j), rowEyeDistance(plan, r), rowRiser(plan, r)}});
    for (const auto& [name, planned] : expected)
        EXPECT_TRUE(found(planned)) << name;
    // And the screen and the two risers.
    EXPECT_EQ(models.size(), expected.size() + 3);
}

}  // namespace
}  // namespace cinequill::planner
