/*
 * Runs the blocker against fakes for time, running applications, notices, sound and the browser
 * bridge, then compares what those fakes recorded. Two activities are covered: hiding listed
 * applications, and website passes that publish the list from a serial queue and are armed again
 * through the scheduler. A test usually sets lists and switches, turns blocking on, and calls
 * advance, which alternates between the queue and the main thread's pending work so that the
 * outcome does not depend on thread timing. Lists and switches live in a defaults file that
 * outlasts any one blocker, and one test uses the real file-writing bridge instead of the fake.
 */
#include "blocker/ZKAppWebsiteBlocker.h"

#include "blocker/BrowserBridge.h"
#include "blocker/WebsiteList.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/FakeRunningApplications.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/RecordingDesktopNotifier.h"
#include "tests/support/TemporaryFolder.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace {

const std::string kChromium = "/usr/lib/chromium/chromium";
// Given to the blocker as its own executable, which it must neither accept through addApp nor
// hide.
const std::string kOwnPath = "/opt/trellune/trellune-pro";

// Records each published list; a test may hold a publish until it lets go.
class RecordingBridge : public BrowserBridge {
  public:
    // Website passes call this on the queue's thread while the test looks on from its own, hence
    // the lock. The list is recorded and announced before the wait, so a test can see that a pass
    // has arrived while it is still held. Waiting gives up the mutex, which lets published() and
    // release() get through.
    std::optional<ZKError> publish(const std::vector<std::string>& websites) override {
        std::unique_lock lock(mutex_);
        published_.push_back(websites);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
        return std::nullopt;
    }
    bool isHostPresent(const BlockerBrowser& browser) const override {
        std::lock_guard lock(mutex_);
        return present_.count(browser.name) > 0;
    }

    // Returns a copy made under the lock, so the caller can compare it while passes go on.
    std::vector<std::vector<std::string>> published() const {
        std::lock_guard lock(mutex_);
        return published_;
    }
    void setPresent(const std::string& browser) {
        std::lock_guard lock(mutex_);
        present_.insert(browser);
    }
    // Publishes from now on wait for `release`; answers once one is waiting.
    void hold() {
        std::lock_guard lock(mutex_);
        // Only sets the flag and returns at once; waitForPublishCount tells when a publish has
        // come in and is being held.
        holding_ = true;
    }
    // Counts every publish since the bridge was made, not since hold(). There is no time limit, so
    // a pass that never comes hangs the test.
    void waitForPublishCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return published_.size() >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    // Serves two kinds of waiters, a held publish and a test counting publishes, which is why it
    // is signalled with notify_all: waking a single thread could pick the wrong one.
    std::condition_variable changed_;
    std::vector<std::vector<std::string>> published_;
    std::set<std::string> present_;
    bool holding_ = false;
};

class BlockerTest : public testing::Test {
  protected:
    // The release has to come first. A test that stopped at a fatal assertion while holding would
    // otherwise leave a pass stuck on the queue when the blocker is taken down.
    ~BlockerTest() override {
        bridge.release();
        blocker.reset();
    }

    // The old blocker is destroyed before the new one is built, so two never work on the same
    // ports. The defaults stay, so a second call acts like a restart of the application.
    // References from an earlier call are dead afterwards.
    ZKAppWebsiteBlocker& make() {
        blocker.reset();
        blocker = std::make_unique<ZKAppWebsiteBlocker>(
            ZKAppWebsiteBlocker::Ports{defaults, scheduler, applications, notifier, audio, bridge,
                                       "/sounds/blocked.wav", kOwnPath, "file:///opt/trellune/extension"},
            queue);
        return *blocker;
    }
    // Moves virtual time on in small steps, letting each website pass finish before the main
    // thread goes on.
    void advance(double seconds) {
        const double end = scheduler.now() + seconds;
        for (;;) {
            // The empty task returns once everything queued before it has run. What those passes
            // left for the main thread is then run by runPending, before time moves again.
            queue->sync([] {});
            scheduler.runPending();
            // The margin absorbs rounding from adding up steps of 0.05. The check comes after the
            // queue and the pending work have been served, so even advance(0) delivers what is
            // waiting.
            if (scheduler.now() >= end - 1e-9) break;
            // The last step is shortened to land on the end: 0.12 s goes as 0.05, 0.05 and 0.02.
            scheduler.advance(std::min(0.05, end - scheduler.now()));
        }
    }
    // Reads the stored list directly, past the blocker, to show what would survive a restart. A
    // missing key reads as an empty list.
    std::vector<std::string> strings(const char* key) {
        std::vector<std::string> list;
        for (const Value& value : defaults.arrayForKey(key).value_or(Value::Array{}))
            list.push_back(value.text());
        return list;
    }

    TemporaryFolder folder;
    // Lives in the temporary folder, so folder must be declared above it.
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    FakeScheduler scheduler;
    FakeRunningApplications applications;
    RecordingDesktopNotifier notifier;
    FakeAudioOutput audio;
    RecordingBridge bridge;
    FakeAlertPort alerts;
    FakeUrlOpener opener;
    std::shared_ptr<SerialQueue> queue = SerialQueue::create("blocker test");
    // Declared last and so destroyed first, while the ports and the queue it was given still
    // exist.
    std::unique_ptr<ZKAppWebsiteBlocker> blocker;
};

using Strings = std::vector<std::string>;

// --- Stored switches and lists ---

TEST_F(BlockerTest, SwitchesAreStoredNegatedSoThatMissingKeysAllow) {
    struct Case {
        const char* key;
        std::function<bool(ZKAppWebsiteBlocker&)> get;
        std::function<void(ZKAppWebsiteBlocker&, bool)> set;
    };
    const std::vector<Case> cases = {
        {"appBlockedNotificationsNotAllowed", &ZKAppWebsiteBlocker::appBlockedNotificationsAllowed,
         &ZKAppWebsiteBlocker::setAppBlockedNotificationsAllowed},
        {"appBlockedNotificationsSoundNotAllowed", &ZKAppWebsiteBlocker::appBlockedNotificationsSoundAllowed,
         &ZKAppWebsiteBlocker::setAppBlockedNotificationsSoundAllowed},
        {"appsBlockingNotAllowed", &ZKAppWebsiteBlocker::appsBlockingAllowed,
         &ZKAppWebsiteBlocker::setAppsBlockingAllowed},
        {"websitesBlockingNotAllowed", &ZKAppWebsiteBlocker::websitesBlockingAllowed,
         &ZKAppWebsiteBlocker::setWebsitesBlockingAllowed},
    };
    auto& b = make();
    EXPECT_TRUE(b.apps().empty());
    EXPECT_TRUE(b.websites().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The test has not written the key yet, and a missing flag reads false, which the negation
        // turns into "allowed".
        EXPECT_TRUE(c.get(b));
        c.set(b, false);
        EXPECT_TRUE(defaults.boolForKey(c.key));
        EXPECT_FALSE(c.get(b));
        c.set(b, true);
        EXPECT_FALSE(defaults.boolForKey(c.key));
    }
}

TEST_F(BlockerTest, AStoredListHoldingANonTextReadsEmpty) {
    // One number among the texts discards the whole list; the valid path beside it is not kept.
    defaults.setObjectForKey(Value(Value::Array{Value("/usr/bin/a"), Value(std::int64_t(3))}), "appsToBlock");
    EXPECT_TRUE(make().apps().empty());
}

TEST_F(BlockerTest, ListEdits) {
    // The same word in two encodings: é as one code point, and as a plain e followed by a
    // combining accent. The bytes differ, yet removing one must remove the other.
    const std::string composed = "caf\xC3\xA9", decomposed = "cafe\xCC\x81";
    struct Case {
        const char* name;
        Strings before;
        std::function<void(ZKAppWebsiteBlocker&)> edit;
        Strings after;
    };
    // Removal by text takes out every equal entry, while an index outside the list, such as -1 or
    // 1 in a list of one, changes nothing. Updating by index does not look for duplicates, so
    // {"a", "b"} may become {"a", "a"}.
    const std::vector<Case> cases = {
        {"remove one of each equal entry", {"a", "b", "a"}, [](auto& b) { b.removeWebsite("a"); }, {"b"}},
        {"remove empty does nothing", {"a"}, [](auto& b) { b.removeWebsite(""); }, {"a"}},
        {"remove at index", {"a", "b"}, [](auto& b) { b.removeWebsiteAtIndex(0); }, {"b"}},
        {"remove at negative index", {"a"}, [](auto& b) { b.removeWebsiteAtIndex(-1); }, {"a"}},
        {"remove past the end", {"a"}, [](auto& b) { b.removeWebsiteAtIndex(1); }, {"a"}},
        {"update keeps the text as given",
         {"a", "b"},
         [](auto& b) { b.updateWebsiteAtIndex("a", 1); },
         {"a", "a"}},
        {"update past the end", {"a"}, [](auto& b) { b.updateWebsiteAtIndex("x", 1); }, {"a"}},
        {"remove empty entries, blanks stay",
         {"a", "", " ", "b", ""},
         [](auto& b) { b.removeEmptyWebsites(); },
         {"a", " ", "b"}},
        {"canonically equal entries count as one",
         {composed, "b"},
         [&](auto& b) { b.removeWebsite(decomposed); },
         {"b"}},
        {"case counts", {"News"}, [](auto& b) { b.removeWebsite("news"); }, {"News"}},
    };
    auto& b = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so no case depends on the one before it. It also keeps empty
        // and repeated entries, which several cases need as their starting point.
        b.setWebsites(c.before);
        c.edit(b);
        EXPECT_EQ(b.websites(), c.after);
    }
}

TEST_F(BlockerTest, AddWebsiteAnswersTheExistingIndexOrAppends) {
    auto& b = make();
    b.setWebsites({"a", "b"});
    // A text already listed answers its position and leaves the list alone. A new one answers the
    // old size: with two entries, "c" gets 2 and the empty row gets 3.
    EXPECT_EQ(b.addWebsite("b"), 1);
    EXPECT_EQ(b.websites(), (Strings{"a", "b"}));
    EXPECT_EQ(b.addWebsite("c"), 2);
    EXPECT_EQ(b.addWebsite(""), 3); // a new row for editing
    EXPECT_EQ(b.websites(), (Strings{"a", "b", "c", ""}));
}

TEST_F(BlockerTest, AppEdits) {
    auto& b = make();
    // Four calls leave one entry: the repeat, the empty path and our own executable are passed
    // over silently. setApps below does not filter repeats, and removeApp then has to take out
    // both.
    b.addApp("/usr/bin/a");
    b.addApp("/usr/bin/a");
    b.addApp("");
    b.addApp(kOwnPath);
    EXPECT_EQ(b.apps(), (Strings{"/usr/bin/a"}));
    b.setApps({"/usr/bin/a", "/usr/bin/b", "/usr/bin/a"});
    b.removeApp("/usr/bin/a");
    EXPECT_EQ(b.apps(), (Strings{"/usr/bin/b"}));
}

TEST_F(BlockerTest, CreatingTheBlockerDropsEmptyWebsites) {
    defaults.setObjectForKey(Value(Value::Array{Value(""), Value("a"), Value("")}), "websitesToBlock");
    make();
    // Looks at the defaults and not at the blocker, so the cleaned list must have been written
    // back, not merely filtered on reading.
    EXPECT_EQ(strings("websitesToBlock"), (Strings{"a"}));
}

// --- Applications ---

TEST_F(BlockerTest, ListedBackgroundAppIsHiddenSilentlyAndAgainWithANoticeWhenActivated) {
    auto& b = make();
    b.setApps({"/usr/bin/mail.app"});
    const pid_t mail = applications.launch("/usr/bin/mail.app");
    const pid_t other = applications.launch("/usr/bin/editor");
    b.setBlockingEnabled(true);
    // The first look at the applications comes 100 ms after blocking starts: at 50 ms nothing may
    // be hidden, at 150 ms the listed application must be.
    advance(0.05);
    EXPECT_TRUE(applications.hidden.empty()); // 100 ms after the start
    advance(0.1);
    EXPECT_EQ(applications.hidden, (std::vector<pid_t>{mail}));
    EXPECT_TRUE(notifier.shown.empty());

    // Coming to the front is what earns a notice and a sound; the earlier hiding in the background
    // had neither. The notice drops the ".app" ending from the name.
    applications.activate(mail);
    advance(0.2);
    EXPECT_EQ(applications.hidden, (std::vector<pid_t>{mail, mail}));
    EXPECT_EQ(notifier.shown,
              (Strings{"mail is blocked|You specified to block this app when a work interval is running"}));
    ASSERT_EQ(audio.soundsNamed("blocked.wav").size(), 1u);
    EXPECT_EQ(audio.soundsNamed("blocked.wav")[0]->playCount, 1);

    // Any activation sets off a pass over all listed applications, so mail is hidden a third time.
    // The activated one is not listed, so the notice count stays at one.
    applications.activate(other); // the pass still hides the listed one, with no notice
    advance(0.2);
    EXPECT_EQ(applications.hidden.size(), 3u);
    EXPECT_EQ(notifier.shown.size(), 1u);
}

// Running applications go by real paths: an entry that is a link never matched the application it
// leads to. The notice names the entry.
TEST_F(BlockerTest, AListedLinkHidesTheApplicationItLeadsTo) {
    std::filesystem::create_directories(folder.path() + "/lib/mail");
    const std::string real = folder.path() + "/lib/mail/mail-3", link = folder.path() + "/mail";
    std::ofstream(real) << "#!/bin/sh\n";
    std::filesystem::create_symlink(real, link);
    auto& b = make();
    b.setApps({link});
    // Launched under the fully resolved path, as a running application would be reported; this
    // also resolves links in the temporary folder's own path. The entry is called "mail" and the
    // file "mail-3", so the notice shows which of the two names was used.
    const pid_t mail = applications.launch(std::filesystem::canonical(real).string());
    applications.activate(mail);
    b.setBlockingEnabled(true);
    advance(0.2);
    EXPECT_EQ(applications.hidden, (std::vector<pid_t>{mail}));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].substr(0, notifier.shown[0].find('|')), "mail is blocked");
}

// A stored list holding our own executable (addApp refuses it, the defaults file need not) had us
// hidden, and with the real port, which never hides us, a notice that we were blocked.
TEST_F(BlockerTest, OurOwnExecutableIsNeverHiddenNorReportedEvenWhenStored) {
    auto& b = make();
    // setApps stores the path that addApp would refuse. Activating it as well sets up the case in
    // which a listed application would get both hiding and a notice.
    b.setApps({kOwnPath});
    applications.activate(applications.launch(kOwnPath));
    b.setBlockingEnabled(true);
    advance(0.2);
    EXPECT_TRUE(applications.hidden.empty());
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(BlockerTest, NoticeFollowsItsTwoSwitches) {
    struct Case {
        const char* name;
        std::string path;
        bool notifications, sound;
        std::size_t notices;
        int sounds;
    };
    // A path ending in a slash has no last component and so no name to show. With notices on, that
    // drops the sound together with the notice; with notices off, the sound does not depend on the
    // name and still plays.
    const std::vector<Case> cases = {
        {"both", "/usr/bin/mail", true, true, 1, 1},
        {"sound only", "/usr/bin/mail", false, true, 0, 1},
        {"notice only", "/usr/bin/mail", true, false, 1, 0},
        {"an empty name gets neither", "/usr/bin/", true, true, 0, 0},
        {"an empty name with notices off still sounds", "/usr/bin/", false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh recorders for each case keep the counts apart. The defaults are shared between
        // cases, so both switches are set every time. The blocker is declared after these fakes
        // and is therefore destroyed before them.
        FakeAudioOutput caseAudio;
        RecordingDesktopNotifier caseNotifier;
        FakeRunningApplications caseApplications;
        ZKAppWebsiteBlocker b({defaults, scheduler, caseApplications, caseNotifier, caseAudio, bridge,
                               "/s/blocked.wav", kOwnPath, "/x"},
                              queue);
        b.setApps({c.path});
        b.setAppBlockedNotificationsAllowed(c.notifications);
        b.setAppBlockedNotificationsSoundAllowed(c.sound);
        caseApplications.activate(caseApplications.launch(c.path));
        b.setBlockingEnabled(true);
        advance(0.2);
        EXPECT_EQ(caseNotifier.shown.size(), c.notices);
        const auto sounds = caseAudio.soundsNamed("blocked.wav");
        // No sound of that name was ever made when the list is empty, which counts as zero plays.
        EXPECT_EQ(sounds.empty() ? 0 : sounds[0]->playCount, c.sounds);
    }
}

TEST_F(BlockerTest, ObserverFollowsBlockingAndTheAppsSwitch) {
    auto& b = make();
    b.setApps({"/usr/bin/mail"});
    const pid_t mail = applications.launch("/usr/bin/mail");
    b.setAppsBlockingAllowed(false);
    b.setBlockingEnabled(true);
    advance(0.2);
    EXPECT_FALSE(applications.isObserving());
    EXPECT_TRUE(applications.hidden.empty());

    // The switch takes effect while blocking is already on: it must install the observer and hide
    // what is running without a new start.
    b.setAppsBlockingAllowed(true); // hides at once
    advance(0.2);
    EXPECT_TRUE(applications.isObserving());
    EXPECT_EQ(applications.hidden, (std::vector<pid_t>{mail}));

    b.setBlockingEnabled(false);
    // Checked without advancing time, so the observer has to be gone when the call returns.
    EXPECT_FALSE(applications.isObserving());
}

TEST_F(BlockerTest, SwitchingOnTwiceStartsOneLoopAndOneObserver) {
    auto& b = make();
    b.setWebsites({"news"});
    b.setBlockingEnabled(true);
    const int observerChanges = applications.observerChanges;
    b.setBlockingEnabled(true);
    EXPECT_EQ(applications.observerChanges, observerChanges);
    // Three passes prove a single loop; a second one started by the repeated call would have
    // doubled them.
    advance(4.1); // passes at 0, 2 and 4 s
    EXPECT_EQ(bridge.published().size(), 3u);
}

// --- Websites ---

TEST_F(BlockerTest, EachPassPublishesTheNonEmptyEntriesOrNothing) {
    struct Case {
        const char* name;
        Strings websites;
        bool allowed;
        Strings published;
    };
    const std::vector<Case> cases = {
        {"entries in order", {"news", "b\"\\{}\n\xC3\xA9"}, true, {"news", "b\"\\{}\n\xC3\xA9"}},
        {"two empty entries publish an empty list", {"", ""}, true, {}},
        {"empty entries are left out", {"a", "", "b"}, true, {"a", "b"}},
        {"websites not allowed", {"news"}, false, {}},
        {"no entries", {}, true, {}},
    };
    auto& b = make();
    b.setBlockingEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.setWebsites(c.websites);
        b.setWebsitesBlockingAllowed(c.allowed);
        // A full pass period, so at least one pass sees the new settings. Blocking stays on across
        // the cases, and only the latest list is compared because the number of passes does not
        // matter here.
        advance(2);
        EXPECT_EQ(bridge.published().back(), c.published);
    }
}

TEST_F(BlockerTest, SwitchingOffPublishesAnEmptyListAndEndsTheLoop) {
    auto& b = make();
    b.setWebsites({"news"});
    b.setBlockingEnabled(true);
    advance(2.1);
    b.setBlockingEnabled(false);
    advance(10);
    // Passes at 0 and 2 s, then exactly one empty list for the browsers. Ten more seconds add
    // nothing, and no timer is left waiting.
    EXPECT_EQ(bridge.published(), (std::vector<Strings>{{"news"}, {"news"}, {}}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Off between a pass and its re-arm: the old loop used to re-arm itself and run on unseen.
TEST_F(BlockerTest, OffBetweenAPassAndItsRearmLeavesNoLoop) {
    auto& b = make();
    b.setWebsites({"news"});
    // Must be set before blocking starts, so that the very first pass is caught inside publish.
    bridge.hold();
    b.setBlockingEnabled(true);
    bridge.waitForPublishCount(1); // the pass is under way
    // This call has to return while the pass is still held, since the release only comes after it;
    // waiting for the queue here would hang. The queue is serial, so the empty list is published
    // after the held one.
    b.setBlockingEnabled(false);
    bridge.release();
    advance(10);
    EXPECT_EQ(bridge.published(), (std::vector<Strings>{{"news"}, {}}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(BlockerTest, OffAndOnBetweenAPassAndItsRearmLeavesOneLoop) {
    auto& b = make();
    b.setWebsites({"news"});
    bridge.hold();
    b.setBlockingEnabled(true);
    bridge.waitForPublishCount(1);
    b.setBlockingEnabled(false);
    // The new loop begins before the first pass has finished. When that pass completes, it must
    // not arm itself again beside the new loop, or more than five lists would appear.
    b.setBlockingEnabled(true);
    bridge.release();
    advance(4.1);
    // The first pass, the empty list, then the new loop's passes at 0, 2 and 4 s.
    EXPECT_EQ(bridge.published().size(), 5u);
}

// A main thread busy for long keeps the next pass waiting; the list it published last must hold
// meanwhile (it used to expire 5 s after that pass, unblocking every website).
TEST(BlockerListLifeTest, APublishedListHoldsWhileTheMainThreadStallsAndEndsWithBlocking) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/defaults.plist");
    FakeScheduler scheduler;
    FakeRunningApplications applications;
    RecordingDesktopNotifier notifier;
    FakeAudioOutput audio;
    NativeHostBridge browsers(folder.path());
    const auto queue = SerialQueue::create("blocker test");
    ZKAppWebsiteBlocker blocker({defaults, scheduler, applications, notifier, audio, browsers,
                                 "/sounds/blocked.wav", kOwnPath, "file:///opt/trellune/extension"},
                                queue);
    // Waits for the queued publish and then reads the file as the host would. It may be called
    // only after blocking has been switched on, because the file has to exist. The scheduler is
    // never run in this test, which is what makes the main thread appear stalled.
    const auto published = [&] {
        queue->sync([] {});
        return WebsiteList::decodeFile(*WebsiteList::readFile(folder.path() + "/" + WebsiteList::kFileName));
    };
    blocker.setWebsites({"news.example"});
    blocker.setBlockingEnabled(true);
    EXPECT_EQ(published(), Strings{"news.example"});

    // Only the wall clock jumps; no timer fires and no pass runs, so the list has to stay valid
    // without being refreshed.
    Clock::setFixedNow(Clock::now() + 3600); // an hour without the main thread
    EXPECT_EQ(published(), Strings{"news.example"});

    blocker.setBlockingEnabled(false);
    EXPECT_EQ(published(), Strings{});
}

// --- The browser without our host ---

TEST_F(BlockerTest, ARunningBrowserWithoutOurHostAfterOnePassAsksOncePerRun) {
    // The alert's texts are compared in English, so the language must not depend on the machine.
    Calendar::setLocaleOverride("en_US");
    auto& b = make();
    b.setWebsites({"news"});
    applications.launch(kChromium);
    b.setBlockingEnabled(true);
    advance(0.1);
    EXPECT_TRUE(alerts.shown().empty()); // the host may still be starting
    // Reaches the second pass at 2 s, the first one allowed to ask. The further 6 s bring more
    // passes with the host still absent, and none may ask again.
    advance(2);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Allow access to Chromium");
    // The English table words it for this desktop, under the original keys.
    EXPECT_NE(alerts.shown()[0].informativeText.find("extension to Chromium"), std::string::npos);
    EXPECT_EQ(alerts.shown()[0].buttons, (Strings{"Open Extension Folder", "Cancel"}));
    advance(6);
    EXPECT_EQ(alerts.shown().size(), 1u);

    // Button 0 opens the extension folder given in the ports. The suppression box was not ticked,
    // so nothing is stored against later questions.
    alerts.answer(0);
    EXPECT_EQ(opener.opened, (Strings{"file:///opt/trellune/extension"}));
    EXPECT_FALSE(defaults.boolForKey("notifyToAllowAccessToBrowser"));
    Calendar::setLocaleOverride(std::nullopt);
}

TEST_F(BlockerTest, TheSuppressionBoxEndsTheQuestionForEveryBrowserForGood) {
    make().notifyToAllowAccessForBrowser("Chromium");
    // Button 1 is Cancel, with the box ticked. The stored flag reads opposite to its name: true
    // means the question is no longer asked.
    alerts.answer(1, true);
    EXPECT_TRUE(defaults.boolForKey("notifyToAllowAccessToBrowser"));
    EXPECT_TRUE(opener.opened.empty());
    // A new blocker still keeps quiet, so the answer comes from the defaults and not from memory,
    // and it holds for a browser that was never asked about.
    make().notifyToAllowAccessForBrowser("Google Chrome");
    blocker->notifyToAllowAccessForBrowser("");
    EXPECT_EQ(alerts.shown().size(), 1u);
}

TEST_F(BlockerTest, NoQuestionWhenTheHostIsThereOrNothingIsBlocked) {
    struct Case {
        const char* name;
        Strings websites;
        bool hostPresent;
    };
    const std::vector<Case> cases = {
        {"host present", {"news"}, true},
        {"no entries", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& b = make();
        if (c.hostPresent) bridge.setPresent("Chromium");
        b.setWebsites(c.websites);
        applications.launch(kChromium);
        b.setBlockingEnabled(true);
        // Well beyond the second pass at 2 s, when the question would otherwise have appeared.
        advance(6);
        EXPECT_TRUE(alerts.shown().empty());
    }
}

} // namespace
