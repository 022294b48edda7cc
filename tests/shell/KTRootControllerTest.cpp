/*
 * Drives the root controller with simulated time and fake surroundings, then checks what it sent
 * out: sounds, ticking, alerts, rating offers, blocker calls, shares and syncs. Each test first
 * calls makeController, which builds a fresh model tree and storage; settings(), timer() and
 * list() then refer to that tree. The audio player, the alerts and the journal carry over from one
 * controller to the next within a test, so the loops clear them or compare with counts taken
 * earlier. Time moves only through scheduler.advance, which also runs the controller's ticks.
 * Passing false to makeController stops before the first data update, so those tests see the
 * controller still loading.
 */
#include "platform/foundation/NotificationCenter.h"
#include "settings/KTAppSettings.h"
#include "tests/shell/ShellFixture.h"
#include "timer/KTPomodoroTimer.h"

namespace {

class KTRootControllerTest : public ShellFixture {
  protected:
    // A work interval running, or the timer idle.
    void runWork(bool running) {
        if (running)
            startInterval(false);
        else
            timer().resetTimer();
    }
};

TEST_F(KTRootControllerTest, WorkReachingItsEndPlaysTheSoundAndOffersTheRatingOnce) {
    makeController();
    startInterval(false);
    // The work lasts 1500 s and ends only once it is past that, so the half-second tick at 1500.5
    // notices it; advancing to 1501 leaves room for the offer that follows the tick.
    scheduler.advance(25 * 60 + 1);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Idle); // the container set up the break
    EXPECT_EQ(audio.sounds, std::vector<std::uint64_t>{settings().soundPomodoroFinishedIndex()});
    EXPECT_EQ(maker.rateOffers, 1);
    // Another minute of ticks over the idle timer must not repeat the sound.
    scheduler.advance(60);
    EXPECT_EQ(audio.sounds.size(), 1u);
}

// The prompt was offered from inside the tick that ended the work: the break was not set up yet,
// and while the modal prompt was up the tick's timer never fired again, so the window and the
// tray kept showing the ended interval though the break ran.
TEST_F(KTRootControllerTest, TheRatingIsOfferedOnceTheTickThatEndedTheWorkIsOver) {
    makeController();
    settings().setIsAutorepeatEnabled(true);
    startInterval(false);
    std::optional<bool> breakSetUp;
    // The hook samples the timer while the prompt is up. The optional stays empty if no prompt
    // comes, so the comparison with true fails in that case too.
    maker.whileRatePromptIsUp = [&] { breakSetUp = timer().isRest(); };
    scheduler.advance(25 * 60 + 1);
    EXPECT_EQ(breakSetUp, true);
    EXPECT_EQ(maker.rateOffers, 1);
}

TEST_F(KTRootControllerTest, ABreakEndPlaysItsOwnSoundWithoutTheRatingOffer) {
    makeController();
    startInterval(true, 5);
    scheduler.advance(5 * 60 + 1);
    EXPECT_EQ(audio.sounds, std::vector<std::uint64_t>{settings().soundRestFinishedIndex()});
    EXPECT_EQ(maker.rateOffers, 0);
}

TEST_F(KTRootControllerTest, AnEndNoticedThreeSecondsLateOrMorePassesSilently) {
    makeController();
    // The limit itself is on the silent side: 2.9 s late still plays, 3.0 s does not, and 600 s
    // stands for a long sleep.
    for (double late : {2.9, 3.0, 600.0}) {
        SCOPED_TRACE(late);
        audio.sounds.clear();
        startInterval(false);
        // The computer slept through the end: the first tick after it comes `late` seconds after.
        timer().setStartTimeStamp(scheduler.now() - 1500 - late);
        // Called directly instead of advancing the scheduler, so the lateness stays exactly `late`
        // and is not increased by the wait for the next tick.
        controller->updateTimers();
        EXPECT_EQ(audio.sounds.size(), late < 3 ? 1u : 0u);
        timer().resetTimer();
    }
}

TEST_F(KTRootControllerTest, APausedTimerThatBecomesCompletedIsNotACompletion) {
    makeController();
    startInterval(false);
    timer().pause();
    // The state goes from Paused straight to Completed. The sound and the rating belong to an
    // interval that was running when it ended, so neither may follow.
    timer().setCompletionState(ZKTimerState::Completed);
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(maker.rateOffers, 0);
}

TEST_F(KTRootControllerTest, TheDailyTargetIsReachedAtEachMultipleOfTheGoalByWorkOnly) {
    struct Case {
        std::uint64_t goal;
        int doneToday;
        bool isRest;
        bool reached;
    };
    // The interval that ends counts itself: with a goal of 8, 7 done become 8 and 15 become 16,
    // both multiples, while 6 become 7 and 8 become 9. A break adds nothing to the 7 before it,
    // and a goal of 0 is never reached, whatever the count.
    const Case cases[] = {
        {8, 7, false, true}, {8, 6, false, false}, {8, 15, false, true}, {8, 8, false, false},
        {8, 7, true, false}, {0, 7, false, false}, {0, 0, false, false}, {1, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "goal " << c.goal << " done " << c.doneToday << " rest " << c.isRest);
        journal.clear();
        // A new tree for each case, so that the records of the case before do not count towards
        // this goal.
        makeController();
        settings().setPomodorosPerDay(c.goal);
        // The records start a minute apart though each is 1500 s long; what matters here is how
        // many fall on the day, not that they overlap.
        for (int i = 0; i < c.doneToday; ++i)
            addRecord(day + 60 * i);
        const auto shownBefore = alerts.shown().size();
        startInterval(c.isRest, 5);
        // The tick at 300.5 s notices the end of the 300 s interval. The alert is due half a
        // second after that, so it must be missing here and present at 301 s.
        scheduler.advance(5 * 60 + 0.5);
        EXPECT_EQ(alerts.shown().size(), shownBefore) << "the congratulation waits half a second";
        scheduler.advance(0.5);
        // The size is checked first: back() on an empty list is undefined, and a message left from
        // an earlier case must not pass for this one.
        const bool congratulated =
            alerts.shown().size() > shownBefore &&
            alerts.shown().back().message == "Congratulations! You have reached the target.";
        EXPECT_EQ(congratulated, c.reached);
        // The alerts outlive the controller, so each open one is answered before the next case
        // begins.
        while (alerts.pendingCount())
            alerts.answer(0);
    }
}

TEST_F(KTRootControllerTest, TheCongratulationIsShownOnlyWhileTheApplicationIsActive) {
    makeController();
    alerts.setApplicationActive(false);
    // Seven records and the interval below make eight, the goal set by the fixture, so only the
    // inactive application holds the congratulation back.
    for (int i = 0; i < 7; ++i)
        addRecord(day + 60 * i);
    startInterval(false);
    // The end is noticed at 1500.5 s and the alert would be due at 1501 s, so 1502 s is late
    // enough to prove its absence.
    scheduler.advance(25 * 60 + 2);
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(KTRootControllerTest, TickingFollowsTheSettingsTheIntervalAndTheRunningState) {
    for (bool enabled : {false, true})
        for (bool onBreaks : {false, true})
            for (bool isRest : {false, true})
                for (bool running : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "enabled " << enabled << " on breaks " << onBreaks
                                                    << " rest " << isRest << " running " << running);
                    makeController();
                    // The player is shared by all sixteen combinations; without this, ticking left
                    // on by one would leak into the next.
                    audio.ticking = false;
                    settings().setChronometrOnBreakEnabled(onBreaks);
                    settings().setChronometrSoundEnabled(enabled);
                    if (running)
                        startInterval(isRest);
                    else
                        timer().setIsRest(isRest);
                    // A break ticks only if both settings are on, work needs just the sound
                    // setting, and an idle timer is silent in each combination.
                    EXPECT_EQ(audio.ticking, enabled && running && (!isRest || onBreaks));
                }
}

// The ticking used to be sent only when the player said it had to change, so after a wake a player
// whose own state was stale was never asked again; now it is sent its state every time.
TEST_F(KTRootControllerTest, AWakeSendsTheTickingItsStateEvenWhenThePlayerSeemsToHaveIt) {
    makeController();
    settings().setChronometrSoundEnabled(true);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        runWork(running);
        // Makes the player's state match already, so a controller that sent only differences would
        // send nothing on the wake.
        audio.ticking = running;
        // Starting or resetting the timer may itself have reached the player, so only calls made
        // after this point are compared.
        const int plays = audio.plays, stops = audio.stops;
        NotificationCenter::defaultCenter().post(KTRootController::kDidWakeNotification);
        EXPECT_EQ(audio.plays - plays, running ? 1 : 0);
        EXPECT_EQ(audio.stops - stops, running ? 0 : 1);
    }
}

TEST_F(KTRootControllerTest, SwitchingTickingOffOnBreaksDuringABreakStopsIt) {
    makeController();
    settings().setChronometrOnBreakEnabled(true);
    settings().setChronometrSoundEnabled(true);
    startInterval(true, 5);
    ASSERT_TRUE(audio.ticking);
    // No time passes before the check, so the settings change itself has to stop the ticking, not
    // a later tick.
    settings().setChronometrOnBreakEnabled(false);
    EXPECT_FALSE(audio.ticking);
}

TEST_F(KTRootControllerTest, DeletingAnItemStopsTheTickingOnlyWhileNoIntervalRuns) {
    makeController();
    settings().setChronometrSoundEnabled(true);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        runWork(running);
        // Set by hand so that there is ticking to stop even when the timer is idle.
        audio.ticking = true;
        auto task = ZKTreeItem::create<ZKTreeItem>();
        list().addChild(task);
        list().deleteChild(task.get());
        EXPECT_EQ(audio.ticking, running);
    }
}

TEST_F(KTRootControllerTest, SettingsChangesReachTheAudioPlayer) {
    makeController();
    settings().setFrequency(3);
    // 0.25 and 0.75 are exact in binary, so the float settings still compare equal as doubles.
    settings().setChronometerVolume(0.25f);
    settings().setNotificationsVolume(0.75f);
    EXPECT_EQ(audio.frequency, 3);
    EXPECT_DOUBLE_EQ(audio.chronometerVolume, 0.25);
    EXPECT_DOUBLE_EQ(audio.soundsVolume, 0.75);
}

TEST_F(KTRootControllerTest, TreeChangesAreSharedWithTheWidgetsUnlessTheyChangeNothingVisible) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int shares;
    };
    // The fixture sets the rest time to 5, so 7 is a change and 5 is not. A start time matters
    // only once an interval exists: the idle timer's is not shared, the paused one's is.
    const Case cases[] = {
        {"a settings value", [this] { settings().setRestTime(7); }, 1},
        {"the same settings value", [this] { settings().setRestTime(5); }, 0},
        {"the idle timer's start", [this] { timer().setStartTimeStamp(123); }, 0},
        {"a paused timer's start",
         [this] {
             startInterval(false);
             timer().pause();
             // Starting and pausing may be shared as well; clearing here leaves only the share
             // caused by the new start time.
             journal.clear();
             timer().setStartTimeStamp(123);
         },
         1},
        {"a child added", [this] { list().addChild(ZKTreeItem::create<ZKTreeItem>()); }, 1},
        {"an id changed", [this] { settings().setID("other"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeController();
        journal.clear();
        c.change();
        EXPECT_EQ(count("share"), c.shares);
    }
}

TEST_F(KTRootControllerTest, TheFirstDataUpdateSharesAtOnceAndLaterOnesAsLoadedFromTheServer) {
    // With the default argument the fixture would report the first update itself, and both updates
    // below would count as later ones.
    makeController(false);
    EXPECT_TRUE(controller->isModelLoading());
    storage->reportUpdate();
    storage->reportUpdate();
    EXPECT_FALSE(controller->isModelLoading());
    EXPECT_EQ(count("share.now"), 1);
    EXPECT_EQ(count("share.loadedFromServer"), 1);
}

TEST_F(KTRootControllerTest, TheBlockerFollowsTheTimerThreeSecondsAfterADataUpdate) {
    makeController(false);
    startInterval(false);
    // Drops calls made by the start above, so that the single true expected below comes from the
    // data update.
    blocker.calls.clear();
    storage->reportUpdate();
    EXPECT_TRUE(blocker.calls.empty());
    scheduler.advance(3);
    EXPECT_EQ(blocker.calls, std::vector<bool>{true});
}

TEST_F(KTRootControllerTest, OnlyAFinishedSyncSetsTheLastGoodSyncDate) {
    makeController();
    storage->failSync();
    EXPECT_FALSE(controller->latestSuccessfulSyncDate());
    scheduler.advance(5);
    storage->finishSync();
    EXPECT_EQ(controller->latestSuccessfulSyncDate(), t0 + 5);
    scheduler.advance(5);
    storage->failSync();
    // The clock is at t0 + 10 by now; the failed sync must leave the earlier date in place.
    EXPECT_EQ(controller->latestSuccessfulSyncDate(), t0 + 5);
}

TEST_F(KTRootControllerTest, TheModelIsBuiltObservedLoadedAndSynced) {
    makeController(false);
    EXPECT_EQ(root->item()->eventsNotifier(), controller.get());
    EXPECT_EQ(root->dataSource(), controller.get());
    EXPECT_EQ(storage->delegate(), controller.get());
    EXPECT_EQ(controller->itemForUpdate(), root->item());
    // The whole journal is compared, so the order is fixed, data source, local load, then sync,
    // and nothing is shared before the first data update.
    EXPECT_EQ(journal,
              (ShellJournal{"storage.setDataSource", "storage.loadFromSandbox", "storage.synchronize"}));
}

TEST_F(KTRootControllerTest, TheTickDrivesTheTimerEveryHalfSecond) {
    makeController();
    startInterval(false, 1);
    scheduler.advance(60);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running) << "exactly at the end is not past it";
    scheduler.advance(0.5);
    // Not compared with Completed, because the container moves on to the next interval as soon as
    // this one ends.
    EXPECT_NE(timer().completionState(), ZKTimerState::Running);
}

// Regression: work held back while the model loaded never ran.
TEST_F(KTRootControllerTest, WorkHeldWhileLoadingRunsOnceInOrderAtTheFirstDataUpdate) {
    makeController(false);
    std::vector<int> ran;
    controller->completeOperationWithBlockAfterModelLoading([&] { ran.push_back(1); });
    controller->completeOperationWithBlockAfterModelLoading([&] { ran.push_back(2); });
    // The setter is held back in the same way: the setting stays false until the update runs the
    // waiting work.
    controller->setRunOnStart(true);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(settings().runOnStart());
    storage->reportUpdate();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(settings().runOnStart());
    storage->reportUpdate();
    EXPECT_EQ(ran.size(), 2u);
    // Once the model is loaded nothing waits; the block runs before the call returns.
    controller->completeOperationWithBlockAfterModelLoading([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The tree made at start is no one's data until the first update (the loaded copy takes its
// place): the screens see none, and what the timer screen is asked meanwhile waits for the loaded one.
TEST_F(KTRootControllerTest, TheTimerScreenActsOnlyOnTheLoadedTree) {
    makeController(false);
    EXPECT_FALSE(controller->tasksList());
    EXPECT_FALSE(controller->settings());
    EXPECT_FALSE(controller->currentTimer());
    controller->timerViewControllerStartStopTimerButtonPressed();
    storage->reportUpdate();
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(KTRootControllerTest, TheDefaultTaskVisibilityMovesTheSelection) {
    makeController();
    // Inverts the current value, so the setter sees a change whatever the default is.
    settings().setIsDefaultTaskVisible(!settings().isDefaultTaskVisible());
    EXPECT_EQ(list().selectionUpdates, 1);
}

TEST_F(KTRootControllerTest, DelayedWorkDoesNotOutliveTheController) {
    makeController();
    startInterval(true, 5);
    controller->timerViewControllerStartStopTimerButtonPressed(); // skips the break
    startInterval(true, 5);
    storage->reportUpdate();
    controller.reset();
    // Runs past the delays still pending, such as the blocker's three seconds after a data update.
    // Work that still reached the destroyed controller would fail here, so getting through is the
    // result.
    scheduler.advance(10);
    SUCCEED();
}

} // namespace
