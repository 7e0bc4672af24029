// SPDX-License-Identifier: GPL-3.0-or-later
// The user's room as QML sees it: list models that follow the Plan panel's plan row by row, a
// seat to sit in, and the room choice kept between runs.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner_panel/plan_panel_model.h"
#include "scene/my_room_scene.h"
#include "scene/room_choice.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include <set>
#include <utility>

namespace cinequill {
namespace {

class MyRoomSceneTest : public ::testing::Test {
protected:
    // Every test needs a Qt application object before it creates any Qt object, so the fixture's
    // constructor ensures one exists first.
    MyRoomSceneTest() { korvana::testing::qtApplication<QGuiApplication>(); }

    korvana::testing::ScratchDirectory m_dir{"my-room"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
    // The members are built in declaration order: the defaults store opens a file in the scratch
    // directory, and the plan panel model reads and writes that store.
    CinequillPlanPanelModel m_plan{m_defaults};
};

void expectNear(QVector3D actual, QVector3D expected, const char* what)
{
    // The vectors are compared by the length of their difference, so a 1e-5 float tolerance
    // applies to all three axes together; the message prints the actual vector.
    EXPECT_LT((actual - expected).length(), 1e-5f) << what << ": " << actual.x() << ", " << actual.y() << ", " << actual.z();
}

// The ids of the rows a model reported changed since the spy started.
std::set<QString> changedRows(const QSignalSpy& spy, const PlanNodeListModel& model)
{
    std::set<QString> ids;
    for (const QList<QVariant>& call : spy) {
        // Each dataChanged call carries its top-left and bottom-right indexes, and every row from
        // the first to the second, inclusive, is counted.
        const auto from = call.at(0).toModelIndex().row();
        const auto to = call.at(1).toModelIndex().row();
        for (int row = from; row <= to; ++row)
            ids.insert(model.data(model.index(row), PlanNodeListModel::NodeIdRole).toString());
    }
    return ids;
}

TEST_F(MyRoomSceneTest, BuildsOnlyWhileShownAndFollowsThePlanRowByRow)
{
    MyRoomScene room;
    room.setPlanModel(&m_plan);
    // Setting the plan model alone builds nothing; the models fill only once the room becomes
    // active.
    EXPECT_EQ(room.seats()->count(), 0) << "nothing built for a room not shown";
    room.setActive(true);
    ASSERT_EQ(room.seats()->count(), 6);
    // The structure model holds the floor, four walls, the ceiling, the screen frame and surface,
    // and one riser for each of the two rows.
    EXPECT_EQ(room.structure()->count(), 1 + 4 + 1 + 2 + 2) << "floor, walls, ceiling, screen, risers";
    EXPECT_EQ(room.speakers()->count(), 11);
    EXPECT_EQ(room.cones()->count(), 4);
    // Seats are row-major with three to a row, so index 4 is row 2, seat 2. Its y is the riser's
    // 0.3 and its z is row 2's eye distance from the screen wall.
    expectNear(room.seats()->data(room.seats()->index(4), PlanNodeListModel::PositionRole).value<QVector3D>(),
               QVector3D(3.1f, 0.3f, static_cast<float>(3.6576 + 1.83)), "row 2, seat 2: on its riser under its eye");

    struct Edit {
        const char* key;
        double value;
        std::set<QString> structure;  // rows of each model reported changed
        std::set<QString> seats;
        std::set<QString> speakers;
        bool roomMoved;
    };
    // A riser edit touches only that riser and its row's seats. A lens height edit changes no
    // listed row but reports roomChanged, because only the projector and beam move. A seat width
    // edit touches every seat.
    const Edit edits[] = {
        {"seating.risersM.2", 0.45, {"riser.2"}, {"seat.2.1", "seat.2.2", "seat.2.3"}, {}, false},
        {"projector.lensHeightM", 2.5, {}, {}, {}, true},
        {"seating.seatWidthM", 0.8, {}, {"seat.1.1", "seat.1.2", "seat.1.3", "seat.2.1", "seat.2.2", "seat.2.3"}, {}, false},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.key);
        QSignalSpy structure(room.structure(), &QAbstractItemModel::dataChanged);
        QSignalSpy seats(room.seats(), &QAbstractItemModel::dataChanged);
        QSignalSpy speakers(room.speakers(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(room.seats(), &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&room, &MyRoomScene::roomChanged);
        QSignalSpy reframed(&room, &MyRoomScene::orbitChanged);
        ASSERT_TRUE(m_plan.setValue(QString::fromLatin1(edit.key), edit.value));
        EXPECT_EQ(changedRows(structure, *room.structure()), edit.structure);
        EXPECT_EQ(changedRows(seats, *room.seats()), edit.seats);
        EXPECT_EQ(changedRows(speakers, *room.speakers()), edit.speakers);
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(!moved.isEmpty(), edit.roomMoved);
        // The orbit depends only on the room's width, length and height, so none of these edits
        // reframes the view.
        EXPECT_TRUE(reframed.isEmpty()) << "the room's size did not change";
    }

    // A third row adds its seats at the end; the room's length frames the view anew.
    QSignalSpy inserted(room.seats(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reframed(&room, &MyRoomScene::orbitChanged);
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("room.lengthM"), 9));
    // Between them, the two edits reframe the view once: the length change does, and the change of
    // row count does not.
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("seating.rows"), 3));
    EXPECT_EQ(room.seats()->count(), 9);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 6);
    // rowsInserted gives the first and last new rows, so 6 to 8 are row 3's three seats, appended
    // after the existing six.
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 8);
    EXPECT_EQ(reframed.count(), 1);
}

TEST_F(MyRoomSceneTest, SittingFollowsThePostureAndLeavesASeatThatGoes)
{
    MyRoomScene room;
    room.setPlanModel(&m_plan);
    room.setActive(true);
    // Rows and seats are 1-based and are checked against the plan, so row 3, or seat 4 of three,
    // is refused and leaves the room unseated.
    EXPECT_FALSE(room.sit(3, 1)) << "the plan has two rows";
    EXPECT_FALSE(room.sit(1, 4));
    EXPECT_FALSE(room.seated());

    QSignalSpy changed(&room, &MyRoomScene::seatChanged);
    ASSERT_TRUE(room.sit(2, 1));
    EXPECT_TRUE(room.seated());
    EXPECT_EQ(changed.count(), 1);
    // Seat 1 sits 0.88 m to the left of seat 2's x of 3.1.
    const float x = 3.1f - 0.88f;
    // The upright eye is 1.02 m above row 2's 0.3 m riser.
    expectNear(room.seatEye(), QVector3D(x, 0.3f + 1.02f, static_cast<float>(3.6576 + 1.83)), "upright eye");
    // Only rows in front get heads, so row 2 sees row 1's three.
    EXPECT_EQ(room.heads()->count(), 3) << "the first row's heads";
    EXPECT_EQ(room.seatText(), QStringLiteral("Row 2, seat 1 · viewing angle 29.78° · upright"));

    room.setReclined(true);
    // Reclining lowers the eye to 0.86 m above the riser and moves it 0.30 m back, away from the
    // screen.
    expectNear(room.seatEye(), QVector3D(x, 0.3f + 0.86f, static_cast<float>(3.6576 + 1.83 + 0.30)), "reclined eye");
    EXPECT_TRUE(room.seatText().endsWith(QStringLiteral("reclined")));
    // The view turns to the image's centre whatever the posture.
    const QVector3D toImage = (room.screenCentre() - room.seatEye()).normalized();
    // The camera looks down its -z, so that axis turned by seatRotation must line up with the
    // direction to the image centre, giving a dot product of 1.
    EXPECT_NEAR(QVector3D::dotProduct(room.seatRotation().rotatedVector(QVector3D(0, 0, -1)), toImage), 1.0f, 1e-5f);

    // An edit that moves the seat moves the view with it; one that takes the row away ends it.
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("seating.risersM.2"), 0.5));
    // Raising the riser to 0.5 raises the eye while the reclined posture is kept.
    EXPECT_FLOAT_EQ(room.seatEye().y(), 0.5f + 0.86f);
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("seating.rows"), 1));
    // With one row left, row 2 no longer exists, so the seat is left and its heads and text are
    // cleared.
    EXPECT_FALSE(room.seated());
    EXPECT_EQ(room.heads()->count(), 0);
    EXPECT_TRUE(room.seatText().isEmpty());
}

// The keyboard's way to a seat: the main listening seat first, then a seat or a row at a time,
// never off the plan's seats.
TEST_F(MyRoomSceneTest, TheMainSeatAndItsNeighboursAreSatInByStep)
{
    MyRoomScene room;
    room.setPlanModel(&m_plan);
    room.setActive(true);
    EXPECT_FALSE(room.moveSeat(0, 1)) << "not seated: nowhere to move from";
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("seating.primaryRow"), 2));
    ASSERT_TRUE(room.sitInMainSeat());
    // With an odd count of three seats per row, the main seat is the middle one of the primary
    // row.
    EXPECT_EQ(std::pair(room.seatRow(), room.seatNumber()), std::pair(2, 2)) << "three seats: the middle one";

    struct Step {
        int rows;
        int seats;
        bool moves;
        int row;  // where it sits afterwards
        int seat;
    };
    // A step off the plan returns false and leaves the seat as it was. A zero step also returns
    // false.
    const Step steps[] = {
        {0, 1, true, 2, 3},  {0, 1, false, 2, 3},  // the row's end
        {-1, 0, true, 1, 3}, {-1, 0, false, 1, 3},  // the front row
        {0, -2, true, 1, 1}, {0, -1, false, 1, 1}, {1, 0, true, 2, 1}, {1, 0, false, 2, 1},
        {0, 0, false, 2, 1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(room.moveSeat(step.rows, step.seats), step.moves) << step.rows << ", " << step.seats;
        EXPECT_EQ(std::pair(room.seatRow(), room.seatNumber()), std::pair(step.row, step.seat));
    }
    EXPECT_EQ(room.seatText(), QStringLiteral("Row 2, seat 1 · viewing angle 29.78° · upright"));

    // Four to a row: the left of the two middle seats.
    ASSERT_TRUE(m_plan.setValue(QStringLiteral("seating.seatsPerRow"), 4));
    // The seat is left before sitting again, so sitInMainSeat picks afresh from the four-seat row.
    room.leaveSeat();
    ASSERT_TRUE(room.sitInMainSeat());
    EXPECT_EQ(std::pair(room.seatRow(), room.seatNumber()), std::pair(2, 2));
}

TEST_F(MyRoomSceneTest, TheRoomChoiceIsKeptBetweenRuns)
{
    struct Stored {
        const char* bytes;  // nullptr: nothing stored
        bool myRoom;
    };
    // Only the exact stored text "myRoom" selects the user's room; nothing stored, or any other
    // text, gives the showcase.
    for (const Stored& s : {Stored{nullptr, false}, Stored{"myRoom", true}, Stored{"showcase", false},
                            Stored{"my room ☃", false}}) {
        SCOPED_TRACE(s.bytes ? s.bytes : "(nothing)");
        if (s.bytes)
            m_defaults.setData(RoomChoice::kDefaultsKey, s.bytes);
        else
            m_defaults.remove(RoomChoice::kDefaultsKey);
        EXPECT_EQ(RoomChoice(m_defaults).myRoom(), s.myRoom);
    }

    RoomChoice choice(m_defaults);
    QSignalSpy changed(&choice, &RoomChoice::myRoomChanged);
    choice.setMyRoom(true);
    // Setting the same value again emits no second myRoomChanged.
    choice.setMyRoom(true);
    EXPECT_EQ(changed.count(), 1);
    // A fresh RoomChoice reads the choice back from the defaults store, as the next run would.
    EXPECT_TRUE(RoomChoice(m_defaults).myRoom()) << "the next run shows the user's room";
    choice.setMyRoom(false);
    EXPECT_FALSE(RoomChoice(m_defaults).myRoom());
}

}  // namespace
}  // namespace cinequill
