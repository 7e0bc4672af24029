// SPDX-License-Identifier: GPL-3.0-or-later
// Renders small scenes with the real Qt Quick 3D renderer (software OpenGL is enough) and reads
// the pixels back: the bounce fill must light a surface by itself, in its own colour, and the
// weathered material must show its baked weave.
#include "realism/korvana_scene_kit_realism.h"

#include "core/testing/qt_application.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QtQuick3D/QQuick3D>
#include <QtQuick3D/QQuick3DObject>

#include <memory>

namespace korvana {
namespace {

namespace R = KorvanaSceneKitRealism;

// A white matte square facing the camera and filling the view, with no light of its own.
constexpr const char* kSceneQml = R"(
import QtQuick
import QtQuick3D
View3D {
    width: 96; height: 96
    environment: SceneEnvironment { clearColor: "black"; backgroundMode: SceneEnvironment.Color }
    PerspectiveCamera { z: 300 }
    Model {
        objectName: "square"
        source: "#Rectangle"
        scale: Qt.vector3d(4, 4, 1)
        materials: PrincipledMaterial { baseColor: "white"; metalness: 0; roughness: 1 }
    }
}
)";

class SceneKitRealismRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        korvana::testing::qtApplication<QGuiApplication>();
        QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display with OpenGL (scripts/test starts Xvfb)";
        QQmlComponent component(&m_engine);
        component.setData(kSceneQml, QUrl());
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        m_root->setParentItem(m_window.contentItem());
        m_window.resize(96, 96);
        m_window.show();
    }

    void TearDown() override { m_root.reset(); }

    QQuick3DObject* sceneRoot() { return qobject_cast<QQuick3DObject*>(m_root->property("scene").value<QObject*>()); }

    // The centre pixel of a freshly rendered frame.
    QColor centre()
    {
        const QImage image = m_window.grabWindow();
        EXPECT_FALSE(image.isNull());
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

TEST_F(SceneKitRealismRender, BounceFillAloneLightsTheSurfaceInItsColour)
{
    EXPECT_EQ(centre(), QColor(Qt::black)) << "no light yet";

    // A bright, clearly coloured fill: orange-red.
    QQuick3DObject* light = R::attachNeuralRadianceBounceLight(sceneRoot(), {0.0f, 1.5f, -2.9f}, {1.0f, 0.3f, 0.0f},
                                                               {0.3f, 0.1f, 0.0f}, 1000.0);
    ASSERT_TRUE(light);
    const QColor lit = centre();
    EXPECT_GT(lit.red(), 40);
    EXPECT_GT(lit.red(), lit.green() + 10);
    EXPECT_GE(lit.green(), lit.blue());

    // Replaced by a blue fill: the surface follows the second colour only.
    R::attachNeuralRadianceBounceLight(sceneRoot(), {0.0f, 1.5f, -2.9f}, {0.0f, 0.3f, 1.0f}, {0.0f, 0.1f, 0.3f},
                                       1000.0);
    const QColor relit = centre();
    EXPECT_GT(relit.blue(), 40);
    EXPECT_GT(relit.blue(), relit.red() + 10);
}

TEST_F(SceneKitRealismRender, WeatheredMaterialShowsItsWeave)
{
    R::attachNeuralRadianceBounceLight(sceneRoot(), {0.0f, 1.5f, -2.9f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
                                       1000.0);
    QObject* square = m_root->findChild<QObject*>("square");
    ASSERT_TRUE(square);
    QQuick3DObject* material = R::makeWeatheredMaterial(m_engine, WeatheringMaterialPreset::warmBrickHearth,
                                                        128, square);
    ASSERT_TRUE(material);
    ASSERT_TRUE(QQmlProperty::write(square, "materials", QVariant::fromValue<QObject*>(material)));

    const QImage image = m_window.grabWindow();
    ASSERT_FALSE(image.isNull());
    // Bricks: red dominates, and mortar joints make the rows differ.
    int reddish = 0;
    QSet<QRgb> distinct;
    for (int y = 8; y < 88; ++y) {
        for (int x = 8; x < 88; ++x) {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > c.blue() + 8;
            distinct.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(reddish, 80 * 80 / 2);
    EXPECT_GT(distinct.size(), 20);
}

}  // namespace
}  // namespace korvana
