#include "platform/desktop/QtScheduler.h"
#include "platform/foundation/Clock.h"
#include "widget/TimelinePlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// After a suspend the wall clock is ahead of the timers Qt counts on the monotonic clock: an entry
// whose date passed while the machine slept is shown once it wakes, not minutes later.
TEST(WallClockJump, AnEntryWhoseDatePassedDuringASuspendIsShownAfterWaking) {
    constexpr double start = 1'797'321'600;
    Clock::setFixedNow(start);
    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    SimpleEntry running, idle;
    running.date = start;
    running.endDate = start + 600;
    running.isActive = true;
    idle.date = start + 600;
    idle.isRest = true;
    std::optional<SimpleEntry> shown;
    {
        TimelinePlayer player(
            [&](auto answer) {
                answer(Timeline{{running, idle}, Timeline::Policy::AtEnd});
            },
            [&](const SimpleEntry& e) { shown = e; });
        player.reload();
        for (QDeadlineTimer deadline(20'000); !shown && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(shown && shown->isActive);

        Clock::setFixedNow(start + 3600); // the machine slept for an hour
        for (QDeadlineTimer deadline(20'000); shown->isActive && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(shown->isActive);
    }
    Scheduler::setMain(nullptr);
    Clock::setFixedNow(std::nullopt);
}

} // namespace
