/*
 * Drives a pomodoro timer through start, pause, resume, skip, tick and button presses on a fake
 * clock, and compares its state, stamps and delegate calls with a table. Each table row is a list
 * of timed steps followed by the values expected after the last one. The separate tests cover what
 * a reset or a new configuration leaves in place, the start a paused timer would get if resumed at
 * a given date, and the order in which property changes are announced.
 */
#include "timer/KTPomodoroTimer.h"

#include "tests/support/FakeScheduler.h"
#include "tests/timer/TimerFixture.h"
#include "timer/KTTimerDelegate.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Turns each callback into one word, so a single string comparison checks which calls came, in
// what order, and that none was repeated or added.
class RecordingDelegate : public KTTimerDelegate {
  public:
    std::vector<std::string> calls;

    void timerStarted(ZKTimerProtocol&) override { calls.push_back("started"); }
    void timerPaused(ZKTimerProtocol&) override { calls.push_back("paused"); }
    void timerResumed(ZKTimerProtocol&) override { calls.push_back("resumed"); }
    void timerSkiped(ZKTimerProtocol&) override { calls.push_back("skipped"); }
    void timerCompletedAtTime(ZKTimerProtocol&, double end) override {
        // std::to_string on a double would print 2500.000000; the cast drops the fraction, which
        // gives the completed@2500 used in the table.
        calls.push_back("completed@" + std::to_string(static_cast<long long>(end)));
    }
    void timerStartedSkipRest(KTPomodoroTimer&, bool skipRest) override {
        calls.push_back(std::string("startedSkipRest ") + (skipRest ? "1" : "0"));
    }
};

enum class Op { Start, Pause, Resume, Skip, Tick, Button, StartSkipRest };

struct Step {
    double at;
    Op op;
};

struct Case {
    const char* name;
    bool isRest;
    std::vector<Step> steps;
    std::int64_t state;
    double start, pause, skip;
    double toEnd, fromStart; // read at the last step's time
    std::string calls;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Case. Without it, a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const auto& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

class TimerStateMachine : public ::testing::TestWithParam<Case> {};

// A timer of 1500 s whose clock starts at 1000.
TEST_P(TimerStateMachine, FollowsTheTransitionTable) {
    const Case& c = GetParam();
    FakeScheduler scheduler(1000);
    // Declared before the timer and so destroyed after it; the timer is handed only its address.
    RecordingDelegate delegate;
    auto timer = ZKTreeItem::create<KTPomodoroTimer>();
    timer->setDuration(1500);
    timer->setIsRest(c.isRest);
    timer->setTimerDelegate(&delegate);
    for (const Step& step : c.steps) {
        // Step times are absolute clock values and are turned into differences here, so within a
        // row they must not decrease. Steps at the same time, like the five at 2700 in one row,
        // advance the clock by 0.
        scheduler.advance(step.at - scheduler.now());
        switch (step.op) {
        case Op::Start:
            timer->start();
            break;
        case Op::Pause:
            timer->pause();
            break;
        case Op::Resume:
            timer->resume();
            break;
        case Op::Skip:
            timer->skip();
            break;
        case Op::Tick:
            timer->tick();
            break;
        case Op::Button:
            timer->timerButtonSelector();
            break;
        case Op::StartSkipRest:
            timer->startSkipRest(true);
            break;
        }
    }
    EXPECT_EQ(timer->completionState(), c.state);
    // The start stamp moves so that time spent paused does not count. Started at 1000, paused at
    // 1600 and resumed at 1660, the timer reads 1060, which shifts its end from 2500 to 2560; the
    // pause stamp stays 1600. A skip while paused shifts it the same way, but a skip while running
    // sets it to the moment of the skip.
    EXPECT_DOUBLE_EQ(timer->startTimeStamp(), c.start);
    EXPECT_DOUBLE_EQ(timer->pauseTimeStamp(), c.pause);
    EXPECT_DOUBLE_EQ(timer->skipTimeStamp(), c.skip);
    // Together with the time from the start this makes 1500 in every row. A pause freezes both,
    // 600 and 900 in the paused rows, and completion holds them at 1500 and 0 however late the
    // tick comes.
    EXPECT_DOUBLE_EQ(timer->timeIntervalToEnd(), c.toEnd);
    EXPECT_DOUBLE_EQ(timer->timeIntervalFromStart(), c.fromStart);
    EXPECT_EQ(joined(delegate.calls), c.calls);
}

using S = Step;
constexpr Op Start = Op::Start, Pause = Op::Pause, Resume = Op::Resume, Skip = Op::Skip, Tick = Op::Tick,
             Button = Op::Button, StartSkipRest = Op::StartSkipRest;
// States, as opposed to the operations above: in a row, Skip is the call and Skipped the state it
// leaves behind.
constexpr std::int64_t Idle = 0, Running = 1, Paused = 2, Completed = 3, Skipped = 4;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, TimerStateMachine, ::testing::Values(
    Case{"IdleReadsItsDuration", false, {}, Idle, 0, 0, 0, 1500, 0, ""},
    Case{"StartRunsFromNow", false, {S{1000, Start}, S{1100, Tick}}, Running, 1000, 0, 0, 1400, 100, "started"},
    Case{"TickAtExactlyTheEndDoesNotComplete", false, {S{1000, Start}, S{2500, Tick}}, Running, 1000, 0, 0, 0, 1500,
         "started"},
    Case{"TickJustPastTheEndCompletesAtThePlannedEnd", false, {S{1000, Start}, S{2500.1, Tick}}, Completed, 1000, 0, 0,
         0, 1500, "started completed@2500"},
    Case{"LateTickStillReportsThePlannedEnd", false, {S{1000, Start}, S{9000, Tick}}, Completed, 1000, 0, 0, 0, 1500,
         "started completed@2500"},
    Case{"PausedTimerKeepsItsRemainingTime", false, {S{1000, Start}, S{1600, Pause}, S{1650, Tick}}, Paused, 1000, 1600,
         0, 900, 600, "started paused"},
    Case{"ResumeShiftsTheEndByThePause", false, {S{1000, Start}, S{1600, Pause}, S{1660, Resume}}, Running, 1060, 1600,
         0, 900, 600, "started paused resumed"},
    Case{"ShiftedEndCompletesLater", false, {S{1000, Start}, S{1600, Pause}, S{1660, Resume}, S{2560, Tick},
         S{2560.1, Tick}}, Completed, 1060, 1600, 0, 0, 1500, "started paused resumed completed@2560"},
    Case{"SecondPauseKeepsTheFirst", false, {S{1000, Start}, S{1600, Pause}, S{1700, Pause}}, Paused, 1000, 1600, 0,
         900, 600, "started paused"},
    Case{"ResumeOfARunningTimerChangesNothing", false, {S{1000, Start}, S{1200, Resume}}, Running, 1000, 0, 0, 1300,
         200, "started"},
    Case{"StartOnAPausedTimerResumes", false, {S{1000, Start}, S{1600, Pause}, S{1660, Start}}, Running, 1060, 1600, 0,
         900, 600, "started paused resumed"},
    Case{"SkipWhilePausedKeepsTheWorkedTime", false, {S{1000, Start}, S{1600, Pause}, S{1700, Skip}}, Skipped, 1100,
         1600, 1700, 900, 600, "started paused skipped"},
    Case{"SkipWhileRunningLeavesNoWorkedTime", false, {S{1000, Start}, S{1700, Skip}}, Skipped, 1700, 0, 1700, 1500, 0,
         "started skipped"},
    Case{"SkipWhileIdle", false, {S{1700, Skip}}, Skipped, 1700, 0, 1700, 1500, 0, "skipped"},
    Case{"CompletedIsAnEndState", false, {S{1000, Start}, S{2600, Tick}, S{2700, Start}, S{2700, Pause},
         S{2700, Resume}, S{2700, Skip}, S{2700, Button}}, Completed, 1000, 0, 0, 0, 1500, "started completed@2500"},
    Case{"SkippedIsAnEndState", false, {S{1000, Skip}, S{1100, Start}, S{1100, Skip}, S{1100, Button}, S{1200, Tick}},
         Skipped, 1000, 0, 1000, 1500, 0, "skipped"},
    Case{"ButtonStartsAnIdleTimer", false, {S{1000, Button}}, Running, 1000, 0, 0, 1500, 0, "started"},
    Case{"ButtonPausesRunningWork", false, {S{1000, Button}, S{1100, Button}}, Paused, 1000, 1100, 0, 1400, 100,
         "started paused"},
    Case{"ButtonResumesAPausedTimer", false, {S{1000, Button}, S{1100, Button}, S{1200, Button}}, Running, 1100, 1100,
         0, 1400, 100, "started paused resumed"},
    Case{"ButtonSkipsARunningBreak", true, {S{1000, Button}, S{1100, Button}}, Skipped, 1100, 0, 1100, 1500, 0,
         "started skipped"},
    Case{"StartSkipRestTellsTheDelegateEvenWhenRunning", false, {S{1000, Start}, S{1100, StartSkipRest}}, Running,
         1000, 0, 0, 1400, 100, "started startedSkipRest 1"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(KTPomodoroTimer, ResetKeepsLengthRoundBreakChainAndResumeTime) {
    FakeScheduler scheduler(1000);
    auto timer = ZKTreeItem::create<KTPomodoroTimer>();
    KTTimerConfigurationObject configuration;
    configuration.duration = 300;
    configuration.isRest = true;
    configuration.roundIndex = 3;
    timer->configureWithTimerConfigurator(configuration);
    timer->setParentPomodoroID("chain");
    timer->start();
    timer->pause();
    scheduler.advance(10);
    timer->resume();
    timer->skip();

    // Before this call the state is 4, the start and skip stamps are 1010 and the pause stamp is
    // 1000, so each 0 expected below is the work of the reset.
    timer->resetTimer();

    EXPECT_EQ(timer->completionState(), 0);
    EXPECT_EQ(timer->startTimeStamp(), 0);
    EXPECT_EQ(timer->pauseTimeStamp(), 0);
    EXPECT_EQ(timer->skipTimeStamp(), 0);
    EXPECT_EQ(timer->duration(), 300);
    EXPECT_EQ(timer->roundIndex(), 3);
    EXPECT_TRUE(timer->isRest());
    EXPECT_EQ(timer->parentPomodoroID(), "chain");
    EXPECT_EQ(timer->resumeTimeStamp(), 1010);
}

TEST(KTPomodoroTimer, ConfigurationLeavesTheStateAlone) {
    FakeScheduler scheduler(1000);
    auto timer = ZKTreeItem::create<KTPomodoroTimer>();
    timer->start();
    KTTimerConfigurationObject configuration;
    configuration.duration = 900;
    configuration.isRest = true;
    configuration.isBigRest = true;
    configuration.roundIndex = 7;
    // The timer is already running; its length, round and kind are replaced under it while the
    // state stays 1.
    timer->configureWithTimerConfigurator(configuration);
    EXPECT_EQ(timer->completionState(), 1);
    EXPECT_EQ(timer->duration(), 900);
    EXPECT_EQ(timer->roundIndex(), 7);
    EXPECT_TRUE(timer->isRest());
}

TEST(KTPomodoroTimer, FakeStartIsTheStartOfAResumeAtThatDate) {
    FakeScheduler scheduler(1000);
    auto timer = ZKTreeItem::create<KTPomodoroTimer>();
    timer->setDuration(1500);
    timer->start();
    // A running timer answers with its real start whatever the date. Once paused at 1600, the
    // answer is the start plus the pause up to the date: 1000 + 100 for 1700, and 1000 + 60 for
    // the current time of 1660.
    EXPECT_EQ(timer->fakeStartTimeStampForDate(5000), 1000);
    scheduler.advance(600);
    timer->pause();
    scheduler.advance(60);
    EXPECT_EQ(timer->fakeStartTimeStamp(), 1060);
    EXPECT_EQ(timer->fakeStartTimeStampForDate(1700), 1100);
}

// Observers must see the new state before the time stamps that go with it.
TEST_F(TimerFixture, TimerTransitionsAnnounceTheStateBeforeTheTimeStamps) {
    // Without a delegate, the fixture cannot react to the transitions and add events of its own to
    // the list compared below.
    timer.setTimerDelegate(nullptr);
    list->events.clear();
    timer.start();
    at(t0 + 60);
    timer.pause();
    at(t0 + 90);
    timer.skip();
    // Skipping a paused timer first announces the start, moved by the 30 s pause, and only then
    // the state and the skip stamp. The whole list is compared, so an extra or repeated
    // announcement fails as well.
    const std::vector<std::string> expected = {"prop completionState", "prop startTimeStamp", // start
                                               "prop completionState", "prop pauseTimeStamp", // pause
                                               "prop startTimeStamp",  "prop completionState",
                                               "prop skipTimeStamp"}; // skip
    EXPECT_EQ(list->events, expected);
}

} // namespace
