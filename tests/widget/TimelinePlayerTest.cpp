/*
 * Plays scripted timelines on a virtual clock and checks which entries are shown, when, and how
 * often a new timeline is asked for. A reload does not build at once: the player waits
 * kReloadJoin, calls the source, and shows entries from the answer as their dates come. The tests
 * therefore advance by kReloadJoin after a reload before they look at the results. The last test
 * covers the symbol, link and colour that go with each widget state.
 */
#include "widget/TimelinePlayer.h"

#include "tests/widget/WidgetFixture.h"
#include "widget/WidgetLinks.h"

#include <deque>
#include <functional>
#include <utility>

namespace {

// A player over a scripted source: each build hands out the next scripted timeline (none: a failed
// build), at once or, while `deferred`, when the test runs `waiting`; every entry shown is recorded
// by its date relative to the start.
class PlayerTest : public WidgetTest {
  protected:
    // Dates are given in seconds from the start. Only an active entry has an end, 60 s after its
    // date.
    SimpleEntry entry(double at, bool active, bool rest = false) const {
        SimpleEntry e;
        e.date = start + at;
        e.isActive = active;
        e.isRest = rest;
        if (active) e.endDate = start + at + 60;
        return e;
    }
    Timeline timeline(std::vector<SimpleEntry> entries, Timeline::Policy policy) const {
        return {std::move(entries), policy};
    }

    // Entries are dated from the first build, which waits for reloads to join it.
    const double start = scheduler.now() + TimelinePlayer::kReloadJoin;
    std::deque<std::optional<Timeline>> script;
    int builds = 0;
    std::vector<double> shown;
    bool deferred = false;
    std::function<void()> waiting;
    // Declared last because its callbacks use the members above: they exist before the player is
    // made and outlive it.
    TimelinePlayer player{[this](auto answer) {
                              ++builds;
                              // A build beyond the script answers with a timeline of no entries,
                              // which is not the same as a failed build, scripted as nullopt.
                              std::optional<Timeline> next = Timeline{};
                              if (!script.empty()) {
                                  next = script.front();
                                  script.pop_front();
                              }
                              // Only one answer is held, so a second build before the first is
                              // answered would overwrite it.
                              if (deferred)
                                  waiting = [answer, next] { answer(next); };
                              else
                                  answer(next);
                          },
                          [this](const SimpleEntry& e) { shown.push_back(e.date - start); }};
};

TEST_F(PlayerTest, EntriesSwitchAtTheirDatesAndAtEndAsksOnce) {
    script = {
        timeline({entry(0, true), entry(60, true, true), entry(120, false, true)}, Timeline::Policy::AtEnd),
        timeline({entry(120, false, true)}, Timeline::Policy::AtEnd)};
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    EXPECT_EQ(shown, (std::vector<double>{0}));
    scheduler.advance(59);
    EXPECT_EQ(shown.size(), 1u);
    scheduler.advance(1);
    EXPECT_EQ(shown, (std::vector<double>{0, 60}));
    EXPECT_EQ(builds, 1);
    // Reaches the last date at 120 and then the join wait of the reload it causes. Both timelines
    // hold an entry for 120, but it is recorded once.
    scheduler.advance(60 + TimelinePlayer::kReloadJoin);
    // The last date came: one new timeline, whose own last date has passed, so no further ask.
    EXPECT_EQ(shown, (std::vector<double>{0, 60, 120}));
    EXPECT_EQ(builds, 2);
    scheduler.advance(600);
    EXPECT_EQ(builds, 2);
}

TEST_F(PlayerTest, NeverWaitsForAReloadAndReloadsQueuedTogetherBuildOnce) {
    script = {timeline({entry(0, false)}, Timeline::Policy::Never),
              timeline({entry(500, false, true)}, Timeline::Policy::Never)};
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    scheduler.advance(3600);
    EXPECT_EQ(builds, 1);
    // Three requests 0.1 s apart count as one only while kReloadJoin is longer than those gaps.
    // The entry for 500 is long past by now, so it is shown as soon as it is built.
    player.reload();
    scheduler.advance(0.1);
    player.reload();
    scheduler.advance(0.1);
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(shown, (std::vector<double>{0, 500}));
}

TEST_F(PlayerTest, AFailedBuildKeepsTheTimelineAndItsSchedule) {
    script = {timeline({entry(0, true), entry(60, false, true)}, Timeline::Policy::Never), std::nullopt};
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(shown, (std::vector<double>{0}));
    // The entry at 60 comes from the first timeline, which shows that the failed build did not
    // cancel its pending switch.
    scheduler.advance(60);
    EXPECT_EQ(shown, (std::vector<double>{0, 60}));
}

// The shared file is read off the main thread, so a timeline comes back later: reloads asked for
// meanwhile build once more after it, never a second timeline beside it.
TEST_F(PlayerTest, ReloadsWhileABuildIsUnderWayBuildOnceMoreAfterIt) {
    script = {timeline({entry(0, false)}, Timeline::Policy::Never),
              timeline({entry(500, false, true)}, Timeline::Policy::Never)};
    deferred = true;
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    player.reload();
    player.reload();
    scheduler.advance(10);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(shown.empty());
    // Empties the slot before the call, so a build started from within the answer could store its
    // own. Calling an empty slot throws, so a build that never came fails the test here.
    std::exchange(waiting, nullptr)();
    EXPECT_EQ(shown, (std::vector<double>{0}));
    scheduler.advance(TimelinePlayer::kReloadJoin);
    EXPECT_EQ(builds, 2);
    std::exchange(waiting, nullptr)();
    // The clock is still far from 500, but a timeline whose entries all lie ahead shows its first
    // one at once.
    EXPECT_EQ(shown, (std::vector<double>{0, 500}));
    scheduler.advance(3600);
    EXPECT_EQ(builds, 2);
}

TEST_F(PlayerTest, EntriesAllInTheFutureShowTheFirstUntilTheNextComes) {
    script = {timeline({entry(30, false), entry(90, false, true)}, Timeline::Policy::Never)};
    player.reload();
    scheduler.advance(TimelinePlayer::kReloadJoin);
    EXPECT_EQ(shown, (std::vector<double>{30}));
    scheduler.advance(90);
    EXPECT_EQ(shown, (std::vector<double>{30, 90}));
}

TEST(WidgetLinks, EachStateHasItsSymbolLinkAndColour) {
    struct Case {
        bool active, rest;
        const char* symbol;
        const char* link;
        const char* colour;
    };
    const Case cases[] = {{true, false, "pause", "widget-deeplink://pause-work", "red_color"},
                          {true, true, "multiply", "widget-deeplink://skip-rest", "green_color"},
                          {false, false, "play", "widget-deeplink://start-work", "red_color"},
                          {false, true, "play", "widget-deeplink://start-rest", "green_color"}};
    for (const Case& c : cases) {
        const auto action = WidgetLinks::actionFor(c.active, c.rest);
        // Symbol and colour are C strings, so their characters are compared; EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ(action.symbol, c.symbol);
        EXPECT_EQ(action.link, c.link);
        EXPECT_STREQ(action.stateColour, c.colour);
    }
    // Compares addresses, not text: both calls have to give out the same object.
    EXPECT_EQ(&WidgetLinks::startWorkURL(), &WidgetLinks::actionFor(false, false).link) << "made once";
}

} // namespace
