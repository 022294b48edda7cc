/*
 * Feeds a launched delegate shortcut presses, changes of the shortcut switch in the defaults, and
 * changes reported by the shared key-value store. The fixture's constructor finishes the launch
 * and then empties the journal, so a test reads the calls its own input caused. Presses act on the
 * timer, while a store change naming "md_ts" can end in the sync callback, seen as "menu.sync".
 */
#include "settings/KTAppSettings.h"
#include "tests/shell/AppDelegateFixture.h"
#include "timer/KTPomodoroTimer.h"

#include <thread>

namespace {

// The global shortcuts and the shared-store nudge of a launched application delegate.
class AppDelegateShortcutsTest : public AppDelegateFixture {
  protected:
    AppDelegateShortcutsTest() {
        delegate.setSyncShortcut([this] { journal.push_back("menu.sync"); });
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching({});
        storage->reportUpdate();
        // Drops what the launch journaled. The `bindings` list is separate and keeps its launch
        // entries, which the first test reads.
        journal.clear();
    }

    // The journal without the tree's shares, which every timer change requests.
    ShellJournal calls() const {
        ShellJournal kept;
        for (const auto& entry : journal)
            if (entry != "share") kept.push_back(entry);
        return kept;
    }

    // A change from outside the process naming "md_ts", with `stamp` as its value.
    void stampChanged(std::optional<std::int64_t> reason, const std::string& stamp) {
        keyValueStore.values["md_ts"] = stamp;
        keyValueStore.change({reason, {"other", "md_ts"}});
    }
};

TEST_F(AppDelegateShortcutsTest, TheShortcutsAreBoundAtLaunchAndFollowTheirSwitch) {
    EXPECT_EQ(bindings, (ShellJournal{"bind startShortcut", "bind stopShortcut"}));
    bindings.clear();
    defaults.setBoolForKey(false, "customShortcutEnabled");
    EXPECT_FALSE(shortcuts.press("startShortcut"));
    EXPECT_FALSE(shortcuts.press("stopShortcut"));
    defaults.setBoolForKey(true, "customShortcutEnabled");
    EXPECT_TRUE(shortcuts.press("startShortcut"));
    EXPECT_EQ(bindings, (ShellJournal{"unbind startShortcut", "unbind stopShortcut", "bind startShortcut",
                                      "bind stopShortcut"}));
    EXPECT_TRUE(defaults.boolForKey("hardcodedShortcutEnabled"));
}

TEST_F(AppDelegateShortcutsTest, StartShortcutRunsTheOneButtonClearsNotificationsPingsAndSyncs) {
    settings().setNotificationsVolume(0.5);
    ASSERT_TRUE(shortcuts.press("startShortcut"));
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(calls(), (ShellJournal{"app.removeDelivered", "app.sound Ping 0.50", "storage.synchronize"}));

    journal.clear();
    // This second press finds the timer running and pauses it. With the sound off, the Ping is the
    // one call that goes missing.
    KTAppSettings::setSoundOnShortcut(false);
    shortcuts.press("startShortcut");
    // Put back because it was set through a static call, not on this fixture's settings, and could
    // carry over into later tests.
    KTAppSettings::setSoundOnShortcut(true);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Paused);
    EXPECT_EQ(calls(), (ShellJournal{"app.removeDelivered", "storage.synchronize"}));
}

TEST_F(AppDelegateShortcutsTest, StopShortcutSkipsABreakAtOnceWithoutASync) {
    settings().setNotificationsVolume(0.25);
    startInterval(true, 5);
    journal.clear();
    ASSERT_TRUE(shortcuts.press("stopShortcut"));
    EXPECT_FALSE(timer().isRest());
    EXPECT_EQ(calls(), (ShellJournal{"app.removeDelivered", "app.sound Ping 0.25"}));
}

TEST_F(AppDelegateShortcutsTest, ANewerSharedTimeStampSyncsOnlyWhenLoggedInForReasonsZeroAndOne) {
    struct Case {
        bool loggedIn;
        std::optional<std::int64_t> reason;
        std::string stamp;
        bool syncs;
    };
    // The rows share one store and one defaults file, so their order matters. "initial" syncs in
    // the third row and is refused in the seventh as already seen, although three other stamps
    // came between: refused stamps do not replace the remembered one. "Initial" differs by case
    // alone and syncs, so stamps are compared as text.
    for (const Case& c : {Case{false, 0, "logged out", false}, Case{true, 0, "server", true},
                          Case{true, 1, "initial", true}, Case{true, 2, "quota", false},
                          Case{true, 3, "account", false}, Case{true, std::nullopt, "no reason", false},
                          Case{true, 0, "initial", false}, Case{true, 0, "Initial", true}}) {
        SCOPED_TRACE(c.stamp);
        storage->loggedIn = c.loggedIn;
        journal.clear();
        stampChanged(c.reason, c.stamp);
        EXPECT_EQ(count("menu.sync"), c.syncs ? 1 : 0);
        if (c.syncs) {
            EXPECT_EQ(defaults.stringForKey("ls_md_ts"), c.stamp);
        }
    }
}

TEST_F(AppDelegateShortcutsTest, TheSameTimeStampTwiceSyncsOnce) {
    storage->loggedIn = true;
    stampChanged(0, "1700000000.5");
    stampChanged(0, "1700000000.5");
    keyValueStore.change({0, {"unrelated"}});
    EXPECT_EQ(count("menu.sync"), 1);
    UserDefaults reread(defaults.path());
    EXPECT_EQ(reread.stringForKey("ls_md_ts"), "1700000000.5") << "kept for the next launch";
}

TEST_F(AppDelegateShortcutsTest, AChangeReportedOffTheMainThreadIsHandledOnIt) {
    storage->loggedIn = true;
    keyValueStore.values["md_ts"] = "stamp";
    // Joining first means the change has been fully reported when the count is read: zero then
    // shows that it was queued, not that the thread was late. runPending handles it on the test's
    // own thread.
    std::thread([this] { keyValueStore.change({0, {"md_ts"}}); }).join();
    EXPECT_EQ(count("menu.sync"), 0);
    scheduler.runPending();
    EXPECT_EQ(count("menu.sync"), 1);
}

} // namespace
