#include "tests/widget/WidgetFixture.h"
#include "widget/TimelinePlayer.h"

#include <vector>

namespace {

// The widget's "Today" count as the player shows it over the app's own root, in the pinned zone.
class TodayCountTest : public WidgetTest {
  protected:
    TodayCountTest() { waitUntil(kLateEvening); }
    void waitUntil(double date) {
        scheduler.advance(date - scheduler.now());
        root->tasksList()->tick();
    }
    int shownCount() const { return shown.empty() ? -1 : int(shown.back().completedIntervals); }

    static constexpr double kLateEvening = kMorning + 14 * 3600; // 23:00 in Berlin
    static constexpr double kMidnight = kMorning + 15 * 3600;
    std::vector<SimpleEntry> shown;
    TimelinePlayer player{[this](auto answer) { answer(Provider::timelineFor(root.get())); },
                          [this](const SimpleEntry& e) { shown.push_back(e); }};
};

TEST_F(TodayCountTest, AnIdleWidgetCountsTheNewDayFromZeroAfterMidnight) {
    timer()->start();
    run(1510); // one interval done at 23:25
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    ASSERT_EQ(shownCount(), 1);
    scheduler.advance(kMidnight + 600 - scheduler.now());
    ASSERT_EQ(Provider::timelineFor(root.get()).entries.front().completedIntervals, 0);
    EXPECT_EQ(shownCount(), 0);
}

} // namespace
