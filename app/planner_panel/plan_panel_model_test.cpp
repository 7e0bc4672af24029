// SPDX-License-Identifier: GPL-3.0-or-later
// The Plan panel's model over a real theater store and a scratch defaults store: the store's
// screen and seats and the plan move together, "Use" takes the riser a row needs, a file that
// is not a plan changes nothing (pipes, devices and huge files included, none of which holds
// up the window), saving replaces a file whole, the plan survives a restart, a stored plan
// that cannot be restored is kept aside and said, and its rows read the report.
#include "core/testing/qt_application.h"
#include "planner_panel/plan_drawing.h"
#include "core/testing/scratch_directory.h"
#include "planner/plan_json.h"
#include "planner_panel/plan_panel_model.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

namespace cinequill {
namespace {

class PlanPanelModelTest : public ::testing::Test {
protected:
    PlanPanelModelTest() { korvana::testing::qtApplication<QGuiApplication>(); }

    QUrl fileWith(const std::string& name, const std::string& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path) << bytes;
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }

    QUrl fileAt(const std::string& name) const
    {
        return QUrl::fromLocalFile(QString::fromStdString((m_dir / name).string()));
    }

    korvana::testing::ScratchDirectory m_dir{"plan-panel"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
    CinequillStore m_store;
};

// Starts file work and waits until it is done; whether it succeeded (false when it did not start).
bool finished(CinequillPlanPanelModel& model, const std::function<bool()>& start)
{
    QSignalSpy done(&model, &CinequillPlanPanelModel::fileWorkFinished);
    if (!start())
        return false;
    if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000)) {
        ADD_FAILURE() << "the file work never finished";
        return false;
    }
    EXPECT_FALSE(model.fileBusy());
    return done.takeFirst().at(0).toBool();
}

bool openPlan(CinequillPlanPanelModel& model, const QUrl& file)
{
    return finished(model, [&] { return model.openPlan(file); });
}

bool savePlan(CinequillPlanPanelModel& model, const QUrl& file)
{
    return finished(model, [&] { return model.savePlan(file); });
}

TEST_F(PlanPanelModelTest, StoreAndPlanMoveTogether)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    EXPECT_EQ(model.value("screen.diagonalIn"), 135);
    EXPECT_DOUBLE_EQ(model.value("seating.firstRowM"), 12 * 0.3048);

    // The window's sliders move the plan...
    m_store.setScreenDiagonalInches(120);
    m_store.setSeatingDistanceFt(10.5);
    m_store.setThrowRatio(1.1);
    EXPECT_EQ(model.plan().screen.diagonalIn, 120);
    EXPECT_DOUBLE_EQ(model.plan().seating.firstRowM, 10.5 * 0.3048);
    EXPECT_DOUBLE_EQ(model.plan().projector.throwRatio, 1.1);
    EXPECT_DOUBLE_EQ(model.report().projector.throwDistanceM, 1.1 * model.report().screen.widthM);

    // ...and the panel moves the window's store.
    ASSERT_TRUE(model.setValue("screen.diagonalIn", 150));
    ASSERT_TRUE(model.setValue("seating.firstRowM", 4.0));
    EXPECT_EQ(m_store.screenDiagonalInches(), 150);
    EXPECT_DOUBLE_EQ(m_store.seatingDistanceFt(), 4.0 / 0.3048);
    EXPECT_DOUBLE_EQ(model.plan().seating.firstRowM, 4.0) << "the store's feet do not round our metres";
    EXPECT_NEAR(m_store.viewingAngleDeg(), model.report().seats[1].viewingAngleDeg, 0.5);
}

TEST_F(PlanPanelModelTest, RefusedValuesLeaveThePlanAndSayWhy)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    const planner::Plan before = model.plan();
    struct Case {
        const char* key;
        double value;
        const char* named;  // in the message
    };
    // Each message names the field by its label.
    const Case cases[] = {
        {"seating.rows", 5, "Rows: "},
        {"room.widthM", 2.0, "Width: "},  // narrower than the screen and the seats
        {"seating.risersM.2", -0.1, "Row 2 riser: "},
        {"no.such.key", 1, "no.such.key"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(model.setValue(QString::fromLatin1(c.key), c.value)) << c.key;
        EXPECT_EQ(model.plan(), before) << c.key;
        EXPECT_TRUE(model.messageIsError()) << c.key;
        EXPECT_TRUE(model.message().contains(QString::fromLatin1(c.named))) << model.message().toStdString();
    }
    EXPECT_EQ(m_store.screenDiagonalInches(), 135);
    // A good edit clears the complaint.
    EXPECT_TRUE(model.setValue("seating.rows", 3));
    EXPECT_TRUE(model.message().isEmpty());
    EXPECT_EQ(model.rowRisers().size(), 3);
}

TEST_F(PlanPanelModelTest, UseTakesTheRiserARowNeeds)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    ASSERT_TRUE(model.setValue("seating.rows", 3));
    const QVariantMap row2 = model.rowRisers()[1].toMap();
    EXPECT_TRUE(row2["canUse"].toBool());
    EXPECT_FALSE(row2["enough"].toBool());
    EXPECT_NEAR(row2["neededM"].toDouble(), 0.385174, 1e-6);  // the default room's second row

    ASSERT_TRUE(model.useRiser(2));
    EXPECT_DOUBLE_EQ(model.value("seating.risersM.2"), *model.report().rows[1].riserNeededM);
    EXPECT_FALSE(model.rowRisers()[1].toMap()["canUse"].toBool());
    EXPECT_TRUE(model.rowRisers()[1].toMap()["enough"].toBool());
    // Row 3 stood on the floor; it now needs more, as row 2 rose.
    EXPECT_TRUE(model.useRiser(3));
    EXPECT_GT(model.value("seating.risersM.3"), model.value("seating.risersM.2"));
    EXPECT_FALSE(model.useRiser(1)) << "the front row needs no riser";
    EXPECT_FALSE(model.useRiser(4)) << "there is no fourth row";
    // Every seat behind now sees the screen's bottom edge over the head in front, upright.
    for (const planner::SeatReport& seat : model.report().seats) {
        if (seat.row > 1) {
            EXPECT_GE(*seat.sightlineClearanceM.upright, -1e-9) << seat.row << "," << seat.seat;
        }
    }
}

TEST_F(PlanPanelModelTest, AFileThatIsNotAPlanChangesNothing)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    ASSERT_TRUE(model.setValue("room.lengthM", 8.0));
    const planner::Plan before = model.plan();
    // A FIFO nobody writes to, and a gigabyte that takes no disk.
    const QUrl pipe = fileAt("pipe.cinequill-plan.json");
    EXPECT_EQ(::mkfifo(pipe.toLocalFile().toLocal8Bit().constData(), 0600), 0);
    const QUrl huge = fileWith("huge.cinequill-plan.json", "{");
    EXPECT_EQ(::truncate(huge.toLocalFile().toLocal8Bit().constData(), off_t{1} << 30), 0);
    struct Case {
        QUrl file;
        const char* named;
    };
    const Case cases[] = {
        {fileWith("text.cinequill-plan.json", "not json {"), ""},
        {fileWith("rows.cinequill-plan.json", R"({"seating":{"rows":9}})"), "seating.rows"},
        {fileWith("type.cinequill-plan.json", R"({"screen":{"diagonalIn":"big"}})"), "screen.diagonalIn"},
        {fileWith("wide.cinequill-plan.json", R"({"screen":{"diagonalIn":400}})"), "screen"},
        {QUrl::fromLocalFile(QString::fromStdString((m_dir / "missing.json").string())), "missing.json"},
        {pipe, "is a FIFO, not a regular file"},
        {QUrl::fromLocalFile(QStringLiteral("/dev/zero")), "is a device, not a regular file"},
        {huge, "is larger than 1 MiB"},
        {QUrl::fromLocalFile(QString::fromStdString(m_dir.path().string())), "is a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(openPlan(model, c.file)) << c.file.toString().toStdString();
        EXPECT_EQ(model.plan(), before);
        EXPECT_TRUE(model.messageIsError());
        EXPECT_TRUE(model.message().startsWith(QStringLiteral("Could not open")));
        EXPECT_TRUE(model.message().contains(QString::fromLatin1(c.named))) << model.message().toStdString();
    }
    EXPECT_EQ(m_store.screenDiagonalInches(), 135);

    // A good file is taken whole, and its screen and first row go to the store.
    planner::Plan other;
    other.screen.diagonalIn = 110;
    other.seating.firstRowM = 3.2;
    other.room.widthM = 5.0;
    const QUrl good = fileWith("good.cinequill-plan.json", *planner::writePlanJson(other));
    ASSERT_TRUE(openPlan(model, good)) << model.message().toStdString();
    EXPECT_EQ(model.plan(), other);
    EXPECT_EQ(m_store.screenDiagonalInches(), 110);
    EXPECT_DOUBLE_EQ(m_store.seatingDistanceFt(), 3.2 / 0.3048);

    // Saving writes what opening reads.
    const QUrl saved = QUrl::fromLocalFile(QString::fromStdString((m_dir / "saved.cinequill-plan.json").string()));
    ASSERT_TRUE(model.setValue("seating.rows", 3));
    EXPECT_FALSE(model.setValue("seating.rows", 4)) << "a fourth row's eyes would be past the back wall";
    ASSERT_TRUE(savePlan(model, saved));
    const planner::Plan edited = model.plan();
    ASSERT_TRUE(openPlan(model, good));
    ASSERT_TRUE(openPlan(model, saved));
    EXPECT_EQ(model.plan(), edited);
}

// The file work runs on a worker: the call only starts it, the actions wait while it runs, and
// a save replaces its file whole, keeping its permissions, or refuses what is not a file.
TEST_F(PlanPanelModelTest, SavingAndExportingReplaceAFileOrSayWhyNot)
{
    CinequillPlanPanelModel model(m_defaults);
    const QUrl target = fileWith("kept-mode.cinequill-plan.json", "old content");
    ASSERT_EQ(::chmod(target.toLocalFile().toLocal8Bit().constData(), 0640), 0);

    QSignalSpy done(&model, &CinequillPlanPanelModel::fileWorkFinished);
    ASSERT_TRUE(model.savePlan(target));
    EXPECT_TRUE(model.fileBusy()) << "the save runs after the call returns";
    EXPECT_FALSE(model.openPlan(target)) << "one file at a time";
    EXPECT_TRUE(model.message().contains(QStringLiteral("still being written"))) << model.message().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000));
    EXPECT_TRUE(done.takeFirst().at(0).toBool()) << model.message().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(target.toLocalFile().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::ifstream in(target.toLocalFile().toStdString());
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, *planner::writePlanJson(model.plan()));

    const QUrl pipe = fileAt("pipe.pdf");
    ASSERT_EQ(::mkfifo(pipe.toLocalFile().toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char* what;
        std::function<bool()> start;
        const char* says;
    };
    const Case cases[] = {
        {"save to a FIFO", [&] { return model.savePlan(pipe); }, "Could not save pipe.pdf: is a FIFO, not a regular file"},
        {"save to a device", [&] { return model.savePlan(QUrl::fromLocalFile(QStringLiteral("/dev/null"))); },
         "Could not save null: is a device, not a regular file"},
        {"export to a FIFO", [&] { return model.exportSheet(pipe); }, "Could not export pipe.pdf: is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(finished(model, c.start)) << c.what;
        EXPECT_TRUE(model.messageIsError()) << c.what;
        EXPECT_EQ(model.message().toStdString(), c.says) << c.what;
    }
    struct stat pipeInfo {};
    ASSERT_EQ(::stat(pipe.toLocalFile().toLocal8Bit().constData(), &pipeInfo), 0);
    EXPECT_TRUE(S_ISFIFO(pipeInfo.st_mode)) << "left as it was";
}

TEST_F(PlanPanelModelTest, ThePlanComesBackAtStartAndMovesTheStore)
{
    {
        CinequillPlanPanelModel model(m_defaults);
        model.setStore(&m_store);
        ASSERT_TRUE(model.setValue("room.widthM", 5.5));
        ASSERT_TRUE(model.setValue("screen.diagonalIn", 120));
        ASSERT_TRUE(model.setValue("seating.risersM.2", 0.4));
    }  // written when the model goes, at the latest
    const auto stored = m_defaults.data(CinequillPlanPanelModel::kDefaultsKey);
    ASSERT_TRUE(stored.has_value());

    CinequillStore freshStore;
    CinequillPlanPanelModel restored(m_defaults);
    EXPECT_EQ(restored.plan().room.widthM, 5.5);
    restored.setStore(&freshStore);
    EXPECT_EQ(freshStore.screenDiagonalInches(), 120) << "the stored plan wins over a new store";
    EXPECT_DOUBLE_EQ(restored.value("seating.risersM.2"), 0.4);

    // A stored value that no longer reads is not fatal: the default plan, the value kept aside,
    // and a message saying so.
    m_defaults.setData(CinequillPlanPanelModel::kDefaultsKey, "{broken");
    CinequillPlanPanelModel fallback(m_defaults);
    EXPECT_EQ(fallback.plan(), planner::Plan{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallback.message().contains(QStringLiteral("kept in the settings")); }, 60000));
    EXPECT_TRUE(fallback.messageIsError());
    EXPECT_TRUE(fallback.message().startsWith(QStringLiteral("The last plan could not be restored")));
}

// A stored plan far larger than a plan can be is measured, not read: set aside whole under a
// key of its own, the user told, the default plan in its place; edits then save as usual.
TEST_F(PlanPanelModelTest, AStoredPlanTooLargeOrBrokenIsKeptAsideAndSaid)
{
    const std::string large = "{\"room\":{\"widthM\":5.5}" + std::string(8u << 20, ' ') + "}";
    struct Case {
        std::string stored;
        const char* says;
    };
    const Case cases[] = {
        {large, "larger than a plan can be (1 MiB)"},
        {"{broken", "could not be restored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        korvana::testing::ScratchDirectory dir{"plan-panel-restore"};
        korvana::KorvanaLocalDefaultsStore defaults{dir / "defaults.sqlite3"};
        ASSERT_TRUE(defaults.setData(CinequillPlanPanelModel::kDefaultsKey, c.stored));

        auto model = std::make_unique<CinequillPlanPanelModel>(defaults);
        EXPECT_EQ(model->plan(), planner::Plan{});
        EXPECT_TRUE(model->messageIsError());
        EXPECT_TRUE(model->message().contains(QString::fromLatin1(c.says))) << model->message().toStdString();
        // Set aside on a worker: the message names the key once it is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->message().contains(QStringLiteral("kept in the settings as")); },
                                    60000))
            << model->message().toStdString();
        const QString key =
            model->message().section(QStringLiteral("kept in the settings as "), 1).section(QLatin1Char(';'), 0, 0);
        EXPECT_TRUE(key.startsWith(QString::fromLatin1(CinequillPlanPanelModel::kSetAsideKeyPrefix))) << key.toStdString();
        EXPECT_EQ(defaults.data(key.toStdString()), c.stored) << "kept whole";
        EXPECT_EQ(defaults.data(CinequillPlanPanelModel::kDefaultsKey), std::nullopt);

        // Edits are kept as usual from then on.
        ASSERT_TRUE(model->setValue("room.widthM", 6.0));
        model.reset();  // writes its plan as it goes
        const std::optional<std::string> stored = defaults.data(CinequillPlanPanelModel::kDefaultsKey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(planner::readPlanJson(*stored).plan->room.widthM, 6.0);
    }
}

TEST_F(PlanPanelModelTest, SeatRowsReadTheReportAsSentencesInAnyLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    model.setMetric(true);
    // The default plan: row 2, seat 2 is the fifth seat.
    const QVariantMap seat = model.seatChecks()[4].toMap();
    const QString sentence = seat["sentence"].toString();
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("Row 2, seat 2: viewing angle 30.47°"))) << sentence.toStdString();
    for (const char* part : {"THX band no", "SMPTE yes", "screen top 10.04° yes", "sightline upright blocked by 5.7 cm",
                             "sightline reclined clear by 0.6 cm", "beam upright not under the beam"}) {
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(part))) << part << " in " << sentence.toStdString();
    }
    EXPECT_EQ(model.seatChecks().size(), 6);

    model.setMetric(false);
    const QString imperial = model.seatChecks()[4].toMap()["sentence"].toString();
    EXPECT_TRUE(imperial.contains(QStringLiteral("blocked by 2.24 in"))) << imperial.toStdString();

    bool sawBrightness = false;
    for (const QVariant& row : model.summary()) {
        const QVariantMap map = row.toMap();
        if (map["label"] == QStringLiteral("Brightness")) {
            EXPECT_EQ(map["value"].toString(), QStringLiteral("46.2 fL = 158.4 nits (at least 16 fL)"));
            sawBrightness = true;
        }
    }
    EXPECT_TRUE(sawBrightness);
    QLocale::setDefault(QLocale::c());
}

TEST_F(PlanPanelModelTest, CustomSpeakersStartFromTheRecommendedLayout)
{
    CinequillPlanPanelModel model(m_defaults);
    EXPECT_FALSE(model.speakersCustom());
    EXPECT_EQ(model.fieldList("Speakers")->count(), 0);
    const auto recommended = planner::recommendedLayout(model.plan());

    QSignalSpy fieldsChanged(&model, &CinequillPlanPanelModel::fieldsChanged);
    model.setSpeakersCustom(true);
    EXPECT_EQ(model.plan().speakers, recommended);
    EXPECT_EQ(model.fieldList("Speakers")->count(), 33);
    EXPECT_EQ(fieldsChanged.count(), 1);

    ASSERT_TRUE(model.setValue("speakers.FL.xM", 1.0));
    EXPECT_EQ(model.report().speakers.front().xM, 1.0);
    EXPECT_FALSE(model.setValue("speakers.FL.xM", 99.0)) << "outside the room";
    EXPECT_FALSE(model.setValue("speakers.XX.xM", 1.0));

    model.setSpeakersCustom(false);
    EXPECT_TRUE(model.plan().speakers.empty());
    EXPECT_EQ(model.report().speakers.front().xM, recommended.front().xM);
}

TEST_F(PlanPanelModelTest, TypedPathsBecomeFilesInTheLastFolder)
{
    CinequillPlanPanelModel model(m_defaults);
    const QString home = QDir::homePath();
    EXPECT_TRUE(model.fileUrl("  ").isEmpty());
    EXPECT_EQ(model.fileUrl("~/plans/a.json").toLocalFile(), home + "/plans/a.json");
    EXPECT_EQ(model.fileUrl("/tmp/x/../b.pdf").toLocalFile(), QStringLiteral("/tmp/b.pdf"));
    // After a save, bare names and suggestions go in that folder.
    const QString folder = QString::fromStdString(m_dir.path().string());
    ASSERT_TRUE(savePlan(model, QUrl::fromLocalFile(folder + "/first.cinequill-plan.json")));
    EXPECT_EQ(model.suggestedPath("sheet.pdf"), folder + "/sheet.pdf");
    EXPECT_EQ(model.fileUrl("second.json").toLocalFile(), folder + "/second.json");
    EXPECT_EQ(model.folderUrl(folder + "/second.json").toLocalFile(), folder);
}

TEST_F(PlanPanelModelTest, ExportsWriteTheDrawingsAndTheModelOrSayWhyNot)
{
    CinequillPlanPanelModel model(m_defaults);
    struct Case {
        bool (CinequillPlanPanelModel::*exportTo)(const QUrl&);
        const char* name;
        QByteArray head;  // how the file starts
    };
    const Case cases[] = {
        {&CinequillPlanPanelModel::exportDxf, "room-plan.dxf", "999\ndxflib"},
        {&CinequillPlanPanelModel::exportSvg, "room-plan.svg", "<?xml"},
        {&CinequillPlanPanelModel::exportModel, "room.glb", "glTF"},
    };
    const QString folder = QString::fromStdString(m_dir.path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        const auto exportTo = [&](const QUrl& file) { return finished(model, [&] { return (model.*c.exportTo)(file); }); };
        ASSERT_TRUE(exportTo(QUrl::fromLocalFile(path))) << model.message().toStdString();
        EXPECT_FALSE(model.messageIsError());
        EXPECT_EQ(model.message(), QStringLiteral("Exported %1").arg(c.name));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().startsWith(c.head));
        // A folder where the file should go is refused, and the message says so.
        EXPECT_FALSE(exportTo(QUrl::fromLocalFile(folder)));
        EXPECT_TRUE(model.messageIsError());
        EXPECT_TRUE(model.message().contains(QStringLiteral("is a folder, not a regular file"))) << model.message().toStdString();
        EXPECT_FALSE(exportTo(QUrl()));
        EXPECT_TRUE(model.message().endsWith(QStringLiteral(": no file chosen"))) << model.message().toStdString();
    }
    // Each export's folder is where the next file is offered.
    EXPECT_EQ(model.suggestedPath("next.dxf"), folder + "/next.dxf");
}

TEST_F(PlanPanelModelTest, DrawingsAnswerHoverWithTheReportsNumbers)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    for (const auto view : {CinequillPlanDrawing::PlanView, CinequillPlanDrawing::SectionView}) {
        CinequillPlanDrawing drawing;
        drawing.setPlanModel(&model);
        drawing.setView(view);
        drawing.setSize(QSizeF(500, 320));
        QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        drawing.paint(&painter);
        painter.end();

        int seats = 0;
        int speakers = 0;
        for (const DrawingHit& hit : drawing.hits()) {
            EXPECT_EQ(drawing.tooltipAt(hit.area.center()).isEmpty(), false);
            EXPECT_TRUE(QRectF(0, 0, 500, 320).contains(hit.area.center())) << "drawn inside the item";
            seats += hit.text.startsWith(QStringLiteral("Row ")) ? 1 : 0;
            speakers += hit.text.contains(QStringLiteral("amplifier")) ? 1 : 0;
        }
        EXPECT_EQ(speakers, 11) << view;
        // The plan view has one place per seat, the section one per row.
        EXPECT_EQ(seats, view == CinequillPlanDrawing::PlanView ? 6 : 2) << view;
        EXPECT_TRUE(drawing.tooltipAt(QPointF(-10, -10)).isEmpty());
    }
    // The plan view's seat tooltip is the checks list's sentence for that seat.
    CinequillPlanDrawing plan;
    plan.setPlanModel(&model);
    plan.setSize(QSizeF(500, 320));
    QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    plan.paint(&painter);
    painter.end();
    const QString first = model.seatChecks()[0].toMap()["sentence"].toString();
    EXPECT_TRUE(std::any_of(plan.hits().begin(), plan.hits().end(), [&](const DrawingHit& hit) { return hit.text == first; }));
}

// The plan takes a last row whose eyes are inside the room; its seats behind the eyes may still
// reach past the back wall. The summary says so, and the drawings cut the row at the wall.
TEST_F(PlanPanelModelTest, ARowPastTheBackWallIsReportedAndCutThere)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setMetric(true);
    const auto backWall = [&]() -> QVariantMap {
        for (const QVariant& row : model.summary()) {
            if (row.toMap()["label"] == QStringLiteral("Back wall"))
                return row.toMap();
        }
        return {};
    };
    EXPECT_TRUE(backWall().isEmpty()) << "two rows stand well inside the room";
    // Row 3's eyes at 7.32 m in a 7.40 m room; its seats reach 0.63 m behind them.
    ASSERT_TRUE(model.setValue("seating.rows", 3));
    EXPECT_EQ(backWall()["value"].toString(), QStringLiteral("row 3 reaches 54.8 cm past it; move the rows forward or closer together"));
    EXPECT_EQ(backWall()["state"].toString(), QStringLiteral("fail"));

    // In the plan view every seat is drawn as deep as the others, except where the wall cuts it.
    const auto seatDepth = [&](const char* seat) {
        CinequillPlanDrawing drawing;
        drawing.setPlanModel(&model);
        drawing.setSize(QSizeF(500, 320));
        QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        drawing.paint(&painter);
        painter.end();
        for (const DrawingHit& hit : drawing.hits()) {
            if (hit.text.startsWith(QString::fromLatin1(seat)))
                return hit.area.height();
        }
        return 0.0;
    };
    EXPECT_GT(seatDepth("Row 1, seat 1: "), 0);
    EXPECT_LT(seatDepth("Row 3, seat 1: "), seatDepth("Row 1, seat 1: ") - 1);
    ASSERT_TRUE(model.setValue("seating.rowPitchM", 1.5));
    EXPECT_DOUBLE_EQ(seatDepth("Row 3, seat 1: "), seatDepth("Row 1, seat 1: "));
    EXPECT_TRUE(backWall().isEmpty()) << "closer together, the rows fit";
}

}  // namespace
}  // namespace cinequill
