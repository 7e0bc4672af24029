// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar/korvana_toast.h"

#include "core/testing/scratch_directory.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <fstream>
#include <thread>

namespace korvana {
namespace {

// The rule is about order, not absolute time: the duration is scaled down so the test stays
// short, and every check waits on the state instead of sleeping a fixed time.
struct ToastTest : ::testing::Test {
    int argc = 0;
    QCoreApplication app{argc, nullptr};
    KorvanaToast toast;
    void SetUp() override { toast.setDurationMs(1000); }
};

TEST_F(ToastTest, ClearsAfterItsDuration)
{
    QElapsedTimer clock;
    clock.start();
    toast.flash(QStringLiteral("Blackout on"));
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.text(), QStringLiteral("Blackout on"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 5000));
    EXPECT_GE(clock.elapsed(), 980);
}

TEST_F(ToastTest, NewerToastKeepsItsOwnFullDuration)
{
    QElapsedTimer clock;
    clock.start();
    toast.flash(QStringLiteral("first"));
    QTest::qWait(400);
    const qint64 secondAt = clock.elapsed();
    toast.flash(QStringLiteral("second"));
    EXPECT_EQ(toast.text(), QStringLiteral("second"));
    // The first timer fires at ~1000 ms and must leave "second" alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 5000));
    EXPECT_GE(clock.elapsed(), secondAt + 980);
}

TEST_F(ToastTest, SameTextTwiceIsClearedByTheEarlierTimer)
{
    QElapsedTimer clock;
    clock.start();
    toast.flash(QStringLiteral("same"));
    QTest::qWait(500);
    const qint64 secondAt = clock.elapsed();
    toast.flash(QStringLiteral("same"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 5000));
    EXPECT_LT(clock.elapsed(), secondAt + 1000) << "cleared by the first timer, before the second's ran out";
}

// Settings that cannot be saved are news the user must hear, even when a background thread
// finds it.
TEST_F(ToastTest, ShowsOnceThatSettingsCannotBeSaved)
{
    testing::ScratchDirectory dir("korvana-toast");
    std::ofstream(dir / "sub") << "a file where the folder should be";
    KorvanaLocalDefaultsStore store(dir / "sub" / "defaults.sqlite3");
    toast.showCannotSaveNoticeOf(store);
    int shown = 0;
    QObject::connect(&toast, &KorvanaToast::textChanged, [&] { shown += toast.isVisible() ? 1 : 0; });
    std::thread([&] { EXPECT_FALSE(store.setData("k", "v")); }).join();
    EXPECT_FALSE(store.setData("k", "w"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast.isVisible(); }, 5000));
    EXPECT_TRUE(toast.text().startsWith(QStringLiteral("Settings cannot be saved: "))) << toast.text().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace korvana
