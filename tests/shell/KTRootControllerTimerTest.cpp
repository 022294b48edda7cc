#include "settings/KTAppSettings.h"
#include "tests/shell/ShellFixture.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

class KTRootControllerTimerTest : public ShellFixture {
  protected:
    KTRootControllerTimerTest() { makeController(); }

    // Presses skip and lets the question appear.
    void skipAndAsk() {
        controller->skipCurrentPomodoro();
        scheduler.advance(0.1);
        ASSERT_EQ(alerts.pendingCount(), 1u);
    }
    static constexpr int kSkip = 0;
    static constexpr int kCancel = 1;
};

TEST_F(KTRootControllerTimerTest, SkippingABreakHappensAtOnceWithoutAQuestion) {
    startInterval(true, 5);
    controller->skipCurrentPomodoro();
    scheduler.advance(1);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
}

TEST_F(KTRootControllerTimerTest, RunningWorkPausesWhileAskedAndCancelResumesIt) {
    startInterval(false);
    skipAndAsk();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_EQ(application.activations, 1);
    EXPECT_EQ(alerts.shown().back().message, "Are you sure you want to skip the current interval?");
    alerts.answer(kCancel);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerTimerTest, PausedWorkStaysPausedAfterCancel) {
    startInterval(false);
    timer().pause();
    skipAndAsk();
    alerts.answer(kCancel);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
}

TEST_F(KTRootControllerTimerTest, SkipAnswerSkipsTheWorkInterval) {
    startInterval(false);
    skipAndAsk();
    alerts.answer(kSkip);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle);
    auto last = list().container()->lastPomodoro();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->completionState(), ZKTimerState::Skipped);
    EXPECT_FALSE(last->isRest());
}

TEST_F(KTRootControllerTimerTest, AnAnswerActsOnNothingWhenTheIntervalWasReplacedMeanwhile) {
    for (int answer : {kSkip, kCancel}) {
        SCOPED_TRACE(answer);
        timer().resetTimer();
        startInterval(false);
        skipAndAsk();
        // A sync brings another device's interval into the same timer while the question shows.
        scheduler.advance(30);
        timer().resetTimer();
        timer().start();
        const double start = timer().startTimeStamp();
        alerts.answer(answer);
        EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
        EXPECT_EQ(timer().startTimeStamp(), start);
        EXPECT_FALSE(timer().isRest());
    }
}

TEST_F(KTRootControllerTimerTest, TheSkipButtonHidesWhereThereIsNothingToSkip) {
    struct Case {
        bool isRest;
        bool active;
        bool hidden;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "rest " << c.isRest << " active " << c.active);
        timer().resetTimer();
        timer().setIsRest(c.isRest);
        if (c.active) timer().start();
        EXPECT_EQ(controller->timerViewControllerShouldHideSkipButton(), c.hidden);
    }
}

TEST_F(KTRootControllerTimerTest, ASelectedTaskThatTheFilterHidesStillHeadsTheTaskEntries) {
    list().addFakeTask({"a", "Alpha", true, false});
    list().addFakeTask({"hidden", "Hidden", true, false}, false);
    list().addFakeTask({"b", "Beta", true, false});
    auto titles = [&] {
        std::string text;
        const auto entries = controller->timerViewControllerTaskTitlesAndIDs();
        for (const auto& task : *entries)
            text += task.id + " ";
        return text;
    };
    list().selectedId = "hidden";
    EXPECT_EQ(titles(), "hidden a b ");
    list().selectedId = "b";
    EXPECT_EQ(titles(), "a b ");
    list().selectedId = "missing";
    EXPECT_EQ(titles(), "a b ");
}

TEST_F(KTRootControllerTimerTest, AStartFromTheListSelectsTicksAndStartsWorkSkippingAPendingBreak) {
    list().addFakeTask({"t", "Task", true, false});
    timer().setIsRest(true);
    timer().setRoundIndex(1);
    controller->taskViewStartPomodoroForTask("t");
    EXPECT_EQ(list().selectedId, "t");
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerTimerTest, TheButtonStartingABreakOffersTheRatingAfterAMoment) {
    timer().setIsRest(true);
    controller->timerViewControllerStartStopTimerButtonPressed();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(maker.rateOffers, 0);
    scheduler.advance(0.3);
    EXPECT_EQ(maker.rateOffers, 1);
}

TEST_F(KTRootControllerTimerTest, AddingATaskWithATitleSelectsItOrReportsTheRefusal) {
    std::optional<bool> added;
    controller->timerViewControllerAddTaskWithTitle("Write", [&](bool ok) { added = ok; });
    EXPECT_EQ(added, true);
    EXPECT_EQ(list().taskByID(list().selectedId)->localizedTitle, "Write");
    const auto selected = list().selectedId;
    list().refusesNewTasks = true;
    controller->timerViewControllerAddTaskWithTitle("Read", [&](bool ok) { added = ok; });
    EXPECT_EQ(added, false);
    EXPECT_EQ(list().selectedId, selected);
}

TEST_F(KTRootControllerTimerTest, CompletingTheSelectedTaskLeavesTheDefaultTaskAlone) {
    list().addFakeTask({"other", "Other", true, true});
    list().addFakeTask({"t", "Task", true, false});
    list().selectedId = "other";
    controller->timerViewControllerCompleteSelectedTask();
    list().selectedId = "t";
    controller->timerViewControllerCompleteSelectedTask();
    EXPECT_EQ(list().completedIds, std::vector<std::string>{"t"});
}

// A start slow enough for a running break to pass its planned end before the data arrived: what
// was held for the data (the round button, the start shortcut) ran on the break as it was stored,
// before any tick caught it up. The button skipped the break then and auto-repeat started work at
// that moment, leaving a gap after the break's planned end (56 s after a restart 4 s before it).
// A link's start at the end of the start's sync did the same when the end passed between ticks.
// Caught up first, each interval starts at the end of the one before, and the action acts on
// what holds then.
class SlowStartTest : public ShellFixture {
  protected:
    // Starts the application 4 s before the planned end of a break that runs after recorded work.
    void startBeforeTheBreakEnds(bool autorepeat) {
        end = scheduler.now() + 4;
        makeController(false);
        settings().setIsAutorepeatEnabled(autorepeat);
        addRecord(end - 1800);
        auto& t = timer();
        t.setIsRest(true);
        t.setRoundIndex(1);
        t.setDuration(300);
        t.start();
        t.setStartTimeStamp(end - 300);
        t.setParentPomodoroID(list().container()->lastPomodoro()->ID());
    }
    // The data arrives that many seconds after the break's planned end; no tick ran before.
    void loadAt(double afterEnd) {
        scheduler.advance(end + afterEnd - scheduler.now());
        ASSERT_TRUE(controller->isModelLoading());
        storage->reportUpdate();
    }
    // The records and the timer, times in seconds after the break's planned end.
    std::string intervals() const {
        auto at = [this](double time) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", time - end);
            return std::string(text);
        };
        std::string text;
        for (const auto& child : list().container()->childItems()) {
            const auto& record = static_cast<const KTPomodoro&>(*child);
            const bool done = record.completionState() == ZKTimerState::Completed;
            text += std::string(record.isRest() ? "break " : "work ") + at(record.startTimeStamp()) + ".." +
                    at(done ? record.startTimeStamp() + record.commonTimeInterval() : record.skipTimeStamp()) +
                    (done ? " done, " : " skipped, ");
        }
        const auto& t = timer();
        text += t.isRest() ? "break " : "work ";
        if (t.completionState() == ZKTimerState::Idle) return text + "idle";
        text += "from " + at(t.startTimeStamp());
        return t.completionState() == ZKTimerState::Paused ? text + " paused at " + at(t.pauseTimeStamp()) : text;
    }

    double end = 0;
};

TEST_F(SlowStartTest, IntervalsCaughtUpAtTheStartFollowEachOtherBeforeAnyActionActs) {
    const std::string recorded = "work -1800.0..-300.0 done, break -300.0..0.0 done, ";
    struct Case {
        const char* name;
        bool autorepeat;
        std::function<void()> start;
        std::string expected;
    } cases[] = {
        {"nothing held", true, [this] { loadAt(56); }, recorded + "work from 0.0"},
        {"the round button held, auto-repeat on", true,
         [this] {
             controller->timerViewControllerStartStopTimerButtonPressed();
             loadAt(56);
         },
         recorded + "work from 0.0 paused at 56.0"},
        {"the start shortcut held, auto-repeat off", false,
         [this] {
             controller->startTimer();
             loadAt(56);
         },
         recorded + "work from 56.0"},
        {"a link's start at the end of the start's sync, the end passed since the last tick", true,
         [this] {
             controller->handleApiAction("trellune-pro:///api?action=start");
             loadAt(-0.1);
             scheduler.advance(0.3); // the tick at the planned end finds no time left yet
             storage->failSync();
         },
         recorded + "work from 0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBeforeTheBreakEnds(c.autorepeat);
        c.start();
        EXPECT_EQ(intervals(), c.expected);
        scheduler.advance(1);
        EXPECT_EQ(intervals(), c.expected);
        controller.reset();
    }
}

// The work that ended since the last tick was done for the task selected while it ran: starting
// or choosing another task (by a link, from the task screen or on the timer screen) records it
// first, then selects.
TEST_F(KTRootControllerTimerTest, ChoosingATaskRecordsTheWorkThatEndedForTheTaskItRanFor) {
    list().addFakeTask({"T1", "Task", true, false});
    struct Choice {
        const char* name;
        std::function<void()> choose;
        bool starts;
    };
    const Choice choices[] = {
        {"link", [this] {
             controller->handleApiAction("trellune-pro:///api?action=start&id=T1");
             timer().setStartTimeStamp(scheduler.now() - 1500.1);
             storage->finishSync();
         }, true},
        {"task screen", [this] {
             timer().setStartTimeStamp(scheduler.now() - 1500.1);
             controller->taskViewStartPomodoroForTask("T1");
         }, true},
        {"timer screen", [this] {
             timer().setStartTimeStamp(scheduler.now() - 1500.1);
             controller->timerViewControllerSetSelectedTaskID("T1");
         }, false},
    };
    for (const auto& [name, choose, starts] : choices) {
        SCOPED_TRACE(name);
        scheduler.advance(3600); // past what the case before recorded
        timer().resetTimer();
        list().selectedId = "A";
        startInterval(false);
        const std::size_t before = list().container()->childItems().size();
        choose();
        const auto& records = list().container()->childItems();
        ASSERT_GT(records.size(), before);
        const auto works = std::count_if(records.begin() + std::ptrdiff_t(before), records.end(),
                                         [](const auto& record) { return !static_cast<const KTPomodoro&>(*record).isRest(); });
        EXPECT_EQ(works, 1) << "the work is recorded once";
        const auto& work = static_cast<const KTPomodoro&>(*records[before]);
        EXPECT_EQ(work.completionState(), ZKTimerState::Completed);
        EXPECT_FALSE(work.isRest());
        EXPECT_EQ(work.parentTaskID(), "A");
        EXPECT_EQ(list().selectedId, "T1");
        if (!starts) continue;
        EXPECT_FALSE(timer().isRest());
        EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    }
}

} // namespace
