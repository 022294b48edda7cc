/*
 * Drives a timer on a virtual clock and compares the timeline built from its task tree with a
 * one-line description of it. The first group calls timelineFor on the app's root, or on a plan
 * given by hand, so no file is involved. The group after the divider goes through the shared file:
 * the tree is written in the App role, the role is switched to Widget and the sync manager reset,
 * and a Provider with a fresh root reads the file back. That order matters, since one process
 * plays both sides in turn.
 */
#include "widget/Provider.h"

#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tests/support/FileBytes.h"
#include "tests/widget/WidgetFixture.h"

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

// After 900 s of a 1500 s interval 600 s are left, so the work ends at +600. Auto-repeat is off,
// so the 300 s break after it is listed as idle and closes the timeline.
TEST_F(WidgetTest, ARunningIntervalEndsInTheIdleBreakThatFollows) {
    timer()->start();
    run(900);
    EXPECT_EQ(describe(Provider::timelineFor(root.get())),
              "+0 run work end+600 len1500 done0/10 | +600 idle break left300 len300 done1/10 | at end");
}

TEST_F(WidgetTest, AutoRepeatPlansEveryIntervalUpToTheTarget) {
    root->settings()->setIsAutorepeatEnabled(true);
    root->settings()->setPomodorosPerDay(4);
    timer()->start();
    // 4500 s in all: two rounds of 1800 s and 900 s of the third work interval. The fourth
    // interval then ends at 600 + 300 + 1500 = +2400, where the target of 4 is met, so the 900 s
    // long break is idle even with auto-repeat on.
    run(2 * (1500 + 300) + 900); // two done, ten minutes left of the third
    EXPECT_EQ(describe(Provider::timelineFor(root.get())),
              "+0 run work end+600 len1500 done2/4 | +600 run break end+900 len300 done3/4 | "
              "+900 run work end+2400 len1500 done3/4 | +2400 idle break left900 len900 done4/4 | at end");
}

TEST_F(WidgetTest, APausedTimerShowsWhatWasLeftAndWaitsForAReload) {
    timer()->start();
    run(100);
    timer()->pause();
    // Time spent paused must not count: 1500 - 100 = 1400 s stay left however long the pause
    // lasts.
    run(1000);
    EXPECT_EQ(describe(Provider::timelineFor(root.get())), "+0 idle work left1400 len1500 done0/10 | never");
}

TEST_F(WidgetTest, AWaitingBreakIsFollowedByTheRoundResetWhenThatIsOn) {
    root->settings()->setResetRoundIfRestIsMoreThatBigRest(true);
    timer()->start();
    // The break is due at +600 and may wait for the length of the long break, 900 s, which puts
    // the idle work entry at +1500. The done count stays at 1 across it.
    run(900);
    EXPECT_EQ(describe(Provider::timelineFor(root.get())),
              "+0 run work end+600 len1500 done0/10 | +600 idle break left300 len300 done1/10 | "
              "+1500 idle work left1500 len1500 done1/10 | at end");
    // The wait passed: the break was dropped, and idle work has nothing to reset.
    run(600 + 900);
    EXPECT_EQ(describe(Provider::timelineFor(root.get())), "+0 idle work left1500 len1500 done1/10 | never");
}

TEST_F(WidgetTest, AnIntervalOfNoLengthGivesWayToTheNextEntry) {
    timer()->start();
    run(900);
    const double now = scheduler.now();
    using C = KTLocalPushNotificationConfigurator;
    // The work ends at +600; a break of 0 s ends at the same moment; the next work at +2100.
    std::vector<C> plan{C::localPushNotificationConfiguratorWithType(C::ShortBreakFollows, now + 600),
                        C::localPushNotificationConfiguratorWithType(C::WorkFollows, now + 600),
                        C::localPushNotificationConfiguratorWithType(C::ShortBreakFollows, now + 2100)};
    // A plan item's nextIntervalDuration is the length of the interval that begins at its date, so
    // plan[1] starts 1500 s of work at +600, which plan[2] ends at +2100. The break of 0 s shares
    // its date with that work and gets no entry, yet the interval before it still counts as done.
    plan[0].nextIntervalDuration = 0;
    plan[1].nextIntervalDuration = 1500;
    plan[2].nextIntervalDuration = 300;
    EXPECT_EQ(describe(Provider::timelineFor(root.get(), plan)),
              "+0 run work end+600 len1500 done0/10 | +600 run work end+2100 len1500 done1/10 | "
              "+2100 idle break left300 len300 done2/10 | at end");
}

// A running timer whose plan came out empty once gave a timeline with no entries, which blanked the
// widget until the next reload.
TEST_F(WidgetTest, ARunningTimerWithAnEmptyPlanIsShownAsNotRunning) {
    timer()->start();
    run(900);
    EXPECT_EQ(describe(Provider::timelineFor(root.get(), {})),
              "+0 idle work left600 len1500 done0/10 | never");
}

TEST_F(WidgetTest, WithoutARootTheTimelineIsTheDefaultIdleEntry) {
    Provider provider(nullptr);
    const auto timeline = timelineOf(provider);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(describe(*timeline), "+0 idle work left0 len0 done0/10 | never");
    // A setting changed on the fixture's root must not show in a timeline built without a root.
    root->settings()->setResetRoundIfRestIsMoreThatBigRest(true);
    EXPECT_EQ(describe(timelineOf(Provider(nullptr)).value()), describe(*timeline));
}

TEST_F(WidgetTest, TheDefaultTaskShowsItsTitleOnlyBesideAnotherActiveTask) {
    auto list = root->tasksList();
    list->setSelectedTaskId(std::string("KTDefaultTask"));
    EXPECT_EQ(Provider::selectedTaskTitle(root.get()), "");
    auto write = list->addTaskWithTitle("Write");
    EXPECT_EQ(Provider::selectedTaskTitle(root.get()), list->taskByID("KTDefaultTask")->title());
    // Without this check the comparison above would also hold if both titles were empty.
    EXPECT_FALSE(Provider::selectedTaskTitle(root.get()).empty());
    list->setSelectedTaskId(write->ID());
    EXPECT_EQ(Provider::selectedTaskTitle(root.get()), "Write");
    EXPECT_EQ(Provider::selectedTaskTitle(nullptr), "");
}

TEST_F(WidgetTest, TheSampleEntryShowsAnIdleWorkIntervalOfMyTask) {
    const SimpleEntry sample = Provider(nullptr).placeholder();
    EXPECT_EQ(describe(Timeline{{sample}, Timeline::Policy::Never}),
              "+0 idle work left1500 len1500 done0/10 'My task' | never");
    // The description leaves out the appearance, so it is checked on its own.
    EXPECT_EQ(sample.appearance, 0);
}

// ---- Through the shared file ------------------------------------------------------------------------

TEST_F(WidgetTest, AFileWrittenWithAMinuteLeftIsSettledWhenReadLater) {
    root->tasksList()->setSelectedTaskId(root->tasksList()->addTaskWithTitle("Write")->ID());
    timer()->start();
    // Leaves 60 s of the 1500 s interval in the file. The clock then moves on by 300 s without a
    // tick of the app's tree, so the reader alone has to find that the work ended 240 s ago and
    // count it as done.
    run(1440);
    ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
    scheduler.advance(300);

    ProcessRole::set(ProcessRole::Kind::Widget);
    KTExtentionsSyncManager::resetForTesting();
    // A new root that knows nothing of the app's tree, so the title in the result has to come from
    // the file.
    Provider provider(ZKTreeItem::create<KTLocalDataTreeItem>());
    const auto timeline = timelineOf(provider);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(describe(*timeline), "+0 idle break left300 len300 done1/10 'Write' | never");
    EXPECT_TRUE(std::filesystem::exists(home.path() + "/group/groupStorage.plist"));
}

TEST_F(WidgetTest, AnUnusableFileFailsTheTimelineAndKeepsTheRoot) {
    root->tasksList()->setSelectedTaskId(root->tasksList()->addTaskWithTitle("Write")->ID());
    ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
    scheduler.runPending();
    const std::string path = home.path() + "/group/groupStorage.plist";
    const std::string whole = readBytes(path);
    ProcessRole::set(ProcessRole::Kind::Widget);
    KTExtentionsSyncManager::resetForTesting();
    Provider provider(ZKTreeItem::create<KTLocalDataTreeItem>());
    // One good read first, which puts the selected task into the provider's root. The failed reads
    // below must leave it there.
    ASSERT_TRUE(timelineOf(provider));
    // Each case breaks at a different depth: only the magic of a binary plist, a body cut short, a
    // file without the 32 bytes of a binary plist's trailer, and a well-formed XML plist whose
    // content does not make a tree.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"a header alone", "bplist00"},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"its trailer lost", whole.substr(0, whole.size() - 32)},
        {"a root of no known layout",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>className</key>"
         "<string>KTLocalDataTreeItem</string><key>children</key><array/></dict></plist>"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the provider reads the file.
        std::ofstream(path, std::ios::trunc | std::ios::binary) << file.bytes;
        EXPECT_FALSE(timelineOf(provider));
        EXPECT_EQ(Provider::selectedTaskTitle(provider.item().get()), "Write");
    }
}

// The widget reads the file off its main thread and takes the read tree over its own: what it
// shows must be what the app would, for a running, a paused and a restarted timer, each read over
// the tree the last one left.
TEST_F(WidgetTest, EachReloadShowsWhatTheAppsOwnTreeShows) {
    root->settings()->setIsAutorepeatEnabled(true);
    root->tasksList()->setSelectedTaskId(root->tasksList()->addTaskWithTitle("Write")->ID());
    root->tasksList()->addTaskWithTitle("Read");
    timer()->start();
    run(2 * (1500 + 300) + 900);
    auto widgetRoot = ZKTreeItem::create<KTLocalDataTreeItem>();
    Provider widget(widgetRoot);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {{"running", [] {}},
                 {"paused", [this] { timer()->pause(); }},
                 {"restarted", [this] { timer()->start(); }}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Moves the clock between steps so that a stale tree would show: 600 s left become 550
        // while running, and stay 550 through the pause.
        run(50);
        // The pass before ended in the Widget role, so the app's role has to be restored before
        // the tree is written again.
        ProcessRole::set(ProcessRole::Kind::App);
        KTExtentionsSyncManager::resetForTesting();
        ASSERT_TRUE(KTExtentionsSyncManager::syncLocalDataStorageNow(root));
        scheduler.runPending();
        ProcessRole::set(ProcessRole::Kind::Widget);
        KTExtentionsSyncManager::resetForTesting();
        const auto timeline = timelineOf(widget);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(describe(*timeline), describe(Provider::timelineFor(root.get())));
        // Compares the whole tree, including what no timeline entry displays.
        EXPECT_TRUE(widgetRoot->isEqual(*root));
    }
}

} // namespace
