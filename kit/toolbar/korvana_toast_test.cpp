// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar/korvana_toast.h"

#include "core/testing/scratch_directory.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace korvana {
namespace {

struct ToastTest : ::testing::Test {
    int argc = 0;
    QCoreApplication app{argc, nullptr};
    KorvanaToast toast;
};

// A clock the test moves by hand: what the toast schedules runs once the clock reaches its
// time, earliest first (in the order scheduled for the same time).
class ManualClock {
public:
    KorvanaToast::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> run) {
            m_due.emplace(m_now + delay.count(), std::move(run));
        };
    }
    void advanceTo(std::int64_t ms)
    {
        while (!m_due.empty() && m_due.begin()->first <= ms) {
            auto next = m_due.extract(m_due.begin());
            m_now = next.key();
            next.mapped()();
        }
        m_now = ms;
    }

private:
    std::int64_t m_now = 0;
    std::multimap<std::int64_t, std::function<void()>> m_due;
};

// Each toast clears 3.4 s after it was flashed, and only if its text still shows.
TEST_F(ToastTest, ClearsOnlyTheTextItWasFlashedWith)
{
    struct Step {
        std::int64_t at;       // ms on the test's clock
        const char* flash;     // text flashed at that time, or nothing
        bool visible;          // then, the toast shows...
        const char* text;      // ...this text (when visible)
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one toast lasts its full duration",
         {{0, "Blackout on", true, "Blackout on"}, {3399, nullptr, true, "Blackout on"}, {3400, nullptr, false, ""}}},
        {"a newer toast keeps its own full duration",
         {{0, "first", true, "first"},
          {400, "second", true, "second"},
          {3400, nullptr, true, "second"},
          {3799, nullptr, true, "second"},
          {3800, nullptr, false, ""}}},
        {"the same text again is cleared by the earlier timer",
         {{0, "same", true, "same"}, {500, "same", true, "same"}, {3399, nullptr, true, "same"},
          {3400, nullptr, false, ""}, {3900, nullptr, false, ""}}},
        {"a text that comes back is cleared by its first timer",
         {{0, "a", true, "a"}, {1000, "b", true, "b"}, {2000, "a", true, "a"}, {3400, nullptr, false, ""},
          {5400, nullptr, false, ""}}},
    };
    EXPECT_EQ(toast.durationMs(), 3400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KorvanaToast subject;
        ManualClock clock;
        subject.setScheduler(clock.scheduler());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            clock.advanceTo(step.at);
            if (step.flash)
                subject.flash(QString::fromUtf8(step.flash));
            EXPECT_EQ(subject.isVisible(), step.visible);
            if (step.visible) {
                EXPECT_EQ(subject.text(), QString::fromUtf8(step.text));
            }
        }
    }
}

TEST_F(ToastTest, AClearDueAfterTheToastIsGoneDoesNothing)
{
    ManualClock clock;
    auto subject = std::make_unique<KorvanaToast>();
    subject->setScheduler(clock.scheduler());
    subject->flash(QStringLiteral("going"));
    subject.reset();
    clock.advanceTo(10000);  // runs the clear of a destroyed toast
    toast.setScheduler(clock.scheduler());
    toast.flash(QStringLiteral("still here"));
    clock.advanceTo(13399);
    EXPECT_TRUE(toast.isVisible());
}

// Without a scheduler of its own the toast clears on a Qt timer of its thread.
TEST_F(ToastTest, ClearsThroughTheEventLoopByDefault)
{
    toast.setDurationMs(1);
    toast.flash(QStringLiteral("Blackout on"));
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.text(), QStringLiteral("Blackout on"));
    // The limit only ends a test whose toast never clears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 60000));
}

// Settings that cannot be saved are news the user must hear, even when a background thread
// finds it.
TEST_F(ToastTest, ShowsOnceThatSettingsCannotBeSaved)
{
    testing::ScratchDirectory dir("korvana-toast");
    std::ofstream(dir / "sub") << "a file where the folder should be";
    KorvanaLocalDefaultsStore store(dir / "sub" / "defaults.sqlite3");
    toast.showCannotSaveNoticeOf(store);
    ManualClock clock;  // stays shown until the test has counted
    toast.setScheduler(clock.scheduler());
    int shown = 0;
    QObject::connect(&toast, &KorvanaToast::textChanged, [&] { shown += toast.isVisible() ? 1 : 0; });
    std::thread([&] { EXPECT_FALSE(store.setData("k", "v")); }).join();
    EXPECT_FALSE(store.setData("k", "w"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast.isVisible(); }, 60000));
    EXPECT_TRUE(toast.text().startsWith(QStringLiteral("Settings cannot be saved: "))) << toast.text().toStdString();
    // Both writes have returned, so whatever they queued for the toast is queued by now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace korvana
