/*
 * Drives KTSettingsViewControllerLogic with the reports its cells send and checks what reaches the
 * settings, the blocker, the alerts and the other screens. The fixture's objects record these
 * calls, and the test gives the user's answers itself through alerts.answer(), picker.pending()
 * and editor.close(). Some work is deferred, so settle() or scheduler.runPending() has to run
 * before its effects are checked. Several tests change the data between a question and its answer,
 * because an answer must act on what was asked about and not on what has since taken its place.
 */
#include "tests/model/support/RecordingNotifier.h"
#include "tests/preferences/SettingsScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using SettingsScreenTest = SettingsScreenFixture;

// The property changes the settings object announced, as "key" lines.
std::vector<std::string> changedKeys(const RecordingNotifier& notifier) {
    std::vector<std::string> keys;
    // The prefix "propDid settings." is 17 characters long, and the key runs from there to the
    // next space. A call starting with "propDid settings.restTime " gives "restTime".
    for (const std::string& call : notifier.calls)
        if (call.rfind("propDid settings.", 0) == 0) keys.push_back(call.substr(17, call.find(' ', 17) - 17));
    return keys;
}

TEST_F(SettingsScreenTest, EachReportWritesOneKeyAndRebuildsOnlyWhereRowsDependOnIt) {
    struct Case {
        const char* key;
        std::function<void(KTSettingsViewControllerLogic&)> report;
        bool rebuilds;
    };
    // The two volumes and the frequency are the reports that must not reload the table. The others
    // change values that rows show or depend on.
    const std::vector<Case> cases{
        {"runOnStart", [](auto& l) { l.checkBoxCellValueDidChangeTo("runOnStart", true); }, true},
        {"isAutorepeatEnabled", [](auto& l) { l.checkBoxCellValueDidChangeTo("isAutorepeatEnabled", true); },
         true},
        {"chronometrSoundEnabled",
         [](auto& l) { l.checkBoxCellValueDidChangeTo("chronometrSoundEnabled", true); }, true},
        {"pomodoroLenght", [](auto& l) { l.settingsComoBoxRowDidEnteredValue("pomodoroLenght", 45); }, true},
        {"restTime", [](auto& l) { l.settingsComboBoxRowDidSelectItemAtIndex("restTime", 0); }, true},
        {"notificationsVolume", [](auto& l) { l.sliderCellValueChnaged("notificationsVolume", 0.25); },
         false},
        {"chronometerVolume", [](auto& l) { l.sliderCellValueChnaged("chronometerVolume", 0.75); }, false},
        {"frequency", [](auto& l) { l.timeIntervalCellViewDidChnageTimeInterval("frequency", 120); }, false},
        {"appAppearance", [](auto& l) { l.settingsComboBoxRowDidSelectItemAtIndex("appAppearance", 2); },
         true},
    };
    // The appearance is read through a static function and so is not tied to this settings object.
    // Setting it to 0 first makes the later choice of index 2 a real change.
    settingsObject->setAppAppearance(0);
    settingsObject->beginObservation();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Taken before the report, so that the report has to show up as a user action newer than
        // this copy.
        const auto base = settingsObject->copy();
        RecordingNotifier notifier;
        settingsObject->setEventsNotifier(&notifier);
        const int reloads = table.reloads;
        c.report(*logic);
        settle();
        // The notifier lives only for this round of the loop, so it is detached before it is
        // destroyed.
        settingsObject->setEventsNotifier(nullptr);
        EXPECT_EQ(changedKeys(notifier), std::vector<std::string>{c.key});
        EXPECT_EQ(table.reloads > reloads, c.rebuilds);
        if (std::string(c.key) != "appAppearance") {
            EXPECT_TRUE(settingsObject->hasUserActionAfterBaseVersion(base.get()));
        }
    }
    EXPECT_EQ(KTAppSettings::appAppearance(), 2u);
    EXPECT_EQ(settingsObject->frequency(), 120);
    // The nine reports together play exactly one sound.
    EXPECT_EQ(sounds.played, std::vector<std::uint64_t>{101});
}

TEST_F(SettingsScreenTest, BlockerSwitchesAreWrittenToTheBlocker) {
    logic->didSelectSegment(2);
    logic->checkBoxCellValueDidChangeTo("appBlockedNotification", false);
    logic->checkBoxCellValueDidChangeTo("appBlockedNotificationSound", false);
    // State 0 switches off application blocking alone. The websites have a switch of their own,
    // which has to stay on.
    logic->sectionCellCheckboxStateChanged("appsBlockSection", 0);
    EXPECT_FALSE(blockerObject.appBlockedNotificationsAllowed());
    EXPECT_FALSE(blockerObject.appBlockedNotificationsSoundAllowed());
    EXPECT_FALSE(blockerObject.appsBlockingAllowed());
    EXPECT_TRUE(blockerObject.websitesBlockingAllowed());
    EXPECT_FALSE(cell("appBlockedNotification").checked);
    logic->didSelectSegment(3);
    EXPECT_EQ(cell("appsBlockSection").checkboxState, 0);
    EXPECT_EQ(cell("websitesBlockSection").checkboxState, 1);
    EXPECT_TRUE(cell("websitesBlockSection").showCheckbox);
}

TEST_F(SettingsScreenTest, ChronometerRowsFollowTheChronometerSwitch) {
    logic->didSelectSegment(2);
    // Gives one digit a row, in this order: chronometer on break, frequency, chronometer level,
    // notifications level. "0001" means that only the last is enabled, as it does not depend on
    // the chronometer switch.
    const auto enabled = [&] {
        return std::to_string(cell("chronometrOnBreakEnabled").enabled) +
               std::to_string(cell("frequency").enabled) + std::to_string(cell("chronometerVolume").enabled) +
               std::to_string(cell("notificationsVolume").enabled);
    };
    EXPECT_EQ(enabled(), "0001");
    logic->checkBoxCellValueDidChangeTo("chronometrSoundEnabled", true);
    EXPECT_EQ(enabled(), "1111");
}

TEST_F(SettingsScreenTest, LongBreakAfterAsksOnlyWhenARunningTimerWouldSeeAChange) {
    logic->didSelectSegment(1);
    // The index of the fresh value 4, used below to pick the same value again.
    const std::size_t current = *cell("pomodorosInPeriodCount").selectedIndex;

    // Idle: nothing asked.
    logic->settingsComboBoxRowDidSelectItemAtIndex("pomodorosInPeriodCount", 0);
    // The question is asked from scheduled work. Counting alerts before that work has run would
    // find none even when one was on its way.
    scheduler.runPending();
    EXPECT_EQ(alerts.shown().size(), 0u);
    // The list starts at 2, so index 0 stores 2 and, further down, index 3 stores 5.
    EXPECT_EQ(settingsObject->pomodorosInPeriodCount(), 2u);
    // Puts 4 back while the timer is idle, so that the running cases below start from it.
    logic->settingsComboBoxRowDidSelectItemAtIndex("pomodorosInPeriodCount", current);

    // Running, same pick or a refused entry (which re-reports the old index): no question.
    timerPort.interval = "work 1";
    logic->settingsComboBoxRowDidSelectItemAtIndex("pomodorosInPeriodCount", current);
    logic->settingsComoBoxRowDidEnteredValue("pomodorosInPeriodCount",
                                             settingsObject->pomodorosInPeriodCount());
    scheduler.runPending();
    EXPECT_EQ(alerts.shown().size(), 0u);

    // Running, Cancel: the old value stays and is shown again.
    logic->settingsComoBoxRowDidEnteredValue("pomodorosInPeriodCount", 7);
    scheduler.runPending();
    ASSERT_EQ(alerts.pendingCount(), 1u);
    EXPECT_EQ(alerts.shown().back().message, "The timer should not be started to apply the settings");
    EXPECT_EQ(alerts.shown().back().buttons, (std::vector<std::string>{"Skip interval", "Cancel"}));
    // Answers are indexes into the buttons checked above: 0 is "Skip interval" and 1 is "Cancel".
    alerts.answer(1);
    settle();
    // The new value is written only after the answer. A cancel therefore leaves 4 in the settings,
    // but the row has to be shown again to replace the 7 that was typed.
    EXPECT_EQ(settingsObject->pomodorosInPeriodCount(), 4u);
    EXPECT_EQ(cell("pomodorosInPeriodCount").text, "4 intervals");
    EXPECT_EQ(timerPort.skips, 0);

    // Running, Skip interval: stored, then skipped.
    logic->settingsComboBoxRowDidSelectItemAtIndex("pomodorosInPeriodCount", 3);
    scheduler.runPending();
    alerts.answer(0);
    EXPECT_EQ(settingsObject->pomodorosInPeriodCount(), 5u);
    EXPECT_EQ(timerPort.skips, 1);

    // The timer went idle while the question was up: stored, not skipped.
    timerPort.interval = "work 2";
    logic->settingsComoBoxRowDidEnteredValue("pomodorosInPeriodCount", 9);
    scheduler.runPending();
    timerPort.interval.reset();
    alerts.answer(0);
    EXPECT_EQ(settingsObject->pomodorosInPeriodCount(), 9u);
    // Still the one skip from before: with no interval running there is nothing left to skip,
    // though the value is stored.
    EXPECT_EQ(timerPort.skips, 1);

    // The interval asked about ended and the next one runs by the answer: stored, nothing skipped.
    timerPort.interval = "work 3";
    logic->settingsComoBoxRowDidEnteredValue("pomodorosInPeriodCount", 3);
    scheduler.runPending();
    // "break 3" is not the "work 3" that was running when the question came up. A skip now would
    // end an interval the user was never asked about.
    timerPort.interval = "break 3";
    alerts.answer(0);
    EXPECT_EQ(settingsObject->pomodorosInPeriodCount(), 3u);
    EXPECT_EQ(timerPort.skips, 1);
    EXPECT_EQ(timerPort.interval, "break 3");
}

TEST_F(SettingsScreenTest, WebsitesAreTypedIntoANewEntryAndCheckedAtTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        const char* typed; // nullptr: Escape
        std::vector<std::string> after;
        bool alert;
    };
    const std::vector<Case> cases{
        {"trimmed", {"a.com"}, "  b.com ", {"a.com", "b.com"}, false},
        {"empty leaves none", {"a.com"}, "   ", {"a.com"}, false},
        {"duplicate alerts", {"a.com", "b.com"}, "b.com", {"a.com", "b.com"}, true},
        {"escape drops it", {"a.com"}, nullptr, {"a.com"}, false},
        {"kept byte-exact", {}, "\"]);x(", {"\"]);x("}, false},
        {"markup kept", {"<b>"}, "<i>", {"<b>", "<i>"}, false},
    };
    logic->didSelectSegment(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blockerObject.setWebsites(c.before);
        const std::size_t alertsBefore = alerts.shown().size();
        // The argument says what to add: 2 is a website, and in the tests below 1 is an
        // application and 0 a work type.
        logic->addWorkTypeCellViewDidPressAdd(2);
        settle();
        // The new entry is appended empty, so its index equals the earlier number of websites. It
        // is in the blocker's list while it is being typed.
        ASSERT_EQ(logic->editingWebsiteIdx(), std::int64_t(c.before.size()));
        // An open field without text holds an empty string; no value at all means that no field is
        // open, which is what the end of the loop checks.
        ASSERT_EQ(table.typing, "");
        EXPECT_TRUE(cell(std::to_string(c.before.size())).isEditingRow);
        if (c.typed)
            logic->blockItemCellViewDidEndEditing(true, c.typed);
        else
            logic->blockItemCellViewDidCancelEditing();
        settle();
        // A blank text, a duplicate and Escape each have to take the empty entry out again. Only
        // the duplicate shows an alert.
        EXPECT_EQ(blockerObject.websites(), c.after);
        EXPECT_EQ(alerts.shown().size() > alertsBefore, c.alert);
        EXPECT_EQ(logic->editingWebsiteIdx(), -1);
        EXPECT_FALSE(table.typing);
    }
}

TEST_F(SettingsScreenTest, AbandonedAndRepeatedWebsiteAddsLeaveNoEmptyEntry) {
    logic->didSelectSegment(3);
    logic->addWorkTypeCellViewDidPressAdd(2);
    settle();
    logic->addWorkTypeCellViewDidPressAdd(2);
    settle();
    // The second press finds an entry already being typed and must not add another, so one empty
    // entry is left, at index 0.
    EXPECT_EQ(blockerObject.websites(), std::vector<std::string>{""});
    EXPECT_EQ(logic->editingWebsiteIdx(), 0);

    // Typing survives the rebuilds in between.
    table.typing = "exa";
    // A rebuild replaces the rows, so the open field's text has to be carried over from the old
    // row to the new one.
    logic->update();
    settle();
    EXPECT_EQ(table.typing, "exa");

    // Another section ends the typing as Return would.
    logic->didSelectSegment(0);
    settle();
    EXPECT_EQ(blockerObject.websites(), std::vector<std::string>{"exa"});

    // An end-of-typing report while the table reloads, or from another row, is not the user's.
    logic->didSelectSegment(3);
    logic->addWorkTypeCellViewDidPressAdd(2);
    settle();
    // There is no settle() here, so the reload is still pending when the next two reports arrive.
    // Taking either one as the user's would store "x.com" or "y.com" in the open entry.
    logic->update();
    logic->blockItemCellViewDidEndEditing(true, "x.com");
    logic->blockItemCellViewDidEndEditing(false, "y.com");
    settle();
    EXPECT_EQ(blockerObject.websites(), (std::vector<std::string>{"exa", ""}));
}

TEST_F(SettingsScreenTest, DeletesRemoveWhatTheyAskedAboutWhereverItWent) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string key;
        std::function<void(ZKAppWebsiteBlocker&)> meanwhile;
        int answer;
        std::vector<std::string> after;
    };
    // The question remembers the text of the entry and not its index. In "moved up meanwhile" it
    // is about "c" at 2; removing "a" leaves {"b", "c"}, and the answer removes "c" from its new
    // place at 1. In "first equal entry" the list becomes {"c", "d", "b", "b"}, and only the "b"
    // at 2 goes. If the text is no longer there, nothing is removed.
    const std::vector<Case> cases{
        {"cancel", {"a", "b"}, "0", nullptr, 1, {"a", "b"}},
        {"first renumbers the rest", {"a", "b", "c"}, "0", nullptr, 0, {"b", "c"}},
        {"moved up meanwhile", {"a", "b", "c"}, "2", [](auto& b) { b.removeWebsiteAtIndex(0); }, 0, {"b"}},
        {"gone meanwhile", {"a", "b"}, "1", [](auto& b) { b.removeWebsiteAtIndex(1); }, 0, {"a"}},
        {"first equal entry",
         {"a", "b", "x"},
         "1",
         [](auto& b) {
             b.setWebsites({"c", "d", "b", "b"});
         },
         0,
         {"c", "d", "b"}},
        {"out of range asks nothing", {"a"}, "5", nullptr, 0, {"a"}},
    };
    logic->didSelectSegment(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blockerObject.setWebsites(c.before);
        // The flag is false for a website, whose key is its index, and true for an application,
        // whose key is its path.
        logic->blockItemCellViewDidPressDelete(c.key, false);
        if (c.meanwhile) c.meanwhile(blockerObject);
        // The out-of-range key raises no question, so there is nothing to answer in that case.
        if (alerts.pendingCount()) {
            EXPECT_EQ(alerts.shown().back().message,
                      "Are you sure you want to delete this website from the block list?");
            alerts.answer(c.answer);
        }
        EXPECT_EQ(blockerObject.websites(), c.after);
    }

    blockerObject.addApp("/usr/bin/one");
    blockerObject.addApp("/usr/bin/two");
    logic->blockItemCellViewDidPressDelete("/usr/bin/two", true);
    // Moves "/usr/bin/two" from second place to first while the question is open. The answer still
    // removes it, so both applications are gone.
    blockerObject.removeApp("/usr/bin/one");
    alerts.answer(0);
    EXPECT_TRUE(blockerObject.apps().empty());
    EXPECT_EQ(alerts.shown().back().message, "Are you sure you want to delete this app from the block list?");
}

TEST_F(SettingsScreenTest, AWebsiteBeingTypedKeepsItsEntryWhenAnEarlierOneIsDeleted) {
    logic->didSelectSegment(3);
    blockerObject.setWebsites({"a.com", "b.com"});
    logic->addWorkTypeCellViewDidPressAdd(2);
    settle();
    ASSERT_EQ(logic->editingWebsiteIdx(), 2);
    logic->blockItemCellViewDidPressDelete("0", false);
    alerts.answer(0);
    settle();
    // Deleting index 0 moves the entry being typed from 2 to 1. If the index stayed at 2, it would
    // point past the end of the two remaining websites and "c.com" would have nowhere to go.
    EXPECT_EQ(logic->editingWebsiteIdx(), 1);
    logic->blockItemCellViewDidEndEditing(true, "c.com");
    settle();
    EXPECT_EQ(blockerObject.websites(), (std::vector<std::string>{"b.com", "c.com"}));
}

TEST_F(SettingsScreenTest, ChosenApplicationsAreAddedInOrderOnceEach) {
    logic->didSelectSegment(3);
    logic->addWorkTypeCellViewDidPressAdd(1);
    ASSERT_TRUE(picker.pending);
    picker.pending(
        {"/usr/bin/c", "/usr/bin/a", "/usr/bin/b", "/usr/bin/a", "/opt/trellune/trellune-pro", ""});
    // The repeated "/usr/bin/a", the path under /opt and the empty one are left out. The rest keep
    // the order of the choice and are not sorted.
    EXPECT_EQ(blockerObject.apps(), (std::vector<std::string>{"/usr/bin/c", "/usr/bin/a", "/usr/bin/b"}));
    // The type differs between the first and the second row of the list; the work type rows below
    // follow the same pattern.
    EXPECT_EQ(cell("/usr/bin/c").cellType, 0);
    EXPECT_EQ(cell("/usr/bin/a").cellType, 1);
    EXPECT_EQ(cell("/usr/bin/c").title, "c");
    EXPECT_EQ(cell("/usr/bin/c").iconPath, "/usr/bin/c");
}

TEST_F(SettingsScreenTest, ANewWorkTypeClosedWithoutSaveByAnyRouteIsDeleted) {
    logic->didSelectSegment(1);
    const auto count = [&] { return settingsObject->workTypesManager()->childsCount(); };

    logic->addWorkTypeCellViewDidPressAdd(0);
    ASSERT_TRUE(editor.shown);
    // The work type joins the manager before the editor is closed, so every way out other than
    // saving has to remove it again.
    EXPECT_EQ(count(), 1u);
    editor.close(false); // Cancel, Escape or the window closed
    EXPECT_EQ(count(), 0u);

    logic->addWorkTypeCellViewDidPressAdd(0);
    // Kept so that its ID can still be asked for after the second press has replaced it in the
    // editor.
    const auto first = editor.shown;
    logic->addWorkTypeCellViewDidPressAdd(0); // replaced while open
    EXPECT_EQ(count(), 1u);
    EXPECT_NE(settingsObject->workTypesManager()->workTypeWithID(editor.shown->ID()), nullptr);
    // Opening the editor for another new work type counts as closing the first one unsaved, so the
    // count stays at 1.
    EXPECT_EQ(settingsObject->workTypesManager()->workTypeWithID(first->ID()), nullptr);
    editor.shown->setTitle("Kept");
    // true reports a save, after which the work type is no longer treated as new and stays.
    editor.close(true);
    EXPECT_EQ(count(), 1u);

    // An existing work type survives a cancel; a new one dies with the screen.
    const std::string kept = settingsObject->workTypesManager()->childAtIndex(0)->ID();
    logic->workTypeCellViewDidPressEdit(kept);
    editor.close(false);
    EXPECT_EQ(count(), 1u);
    logic->addWorkTypeCellViewDidPressAdd(0);
    EXPECT_EQ(count(), 2u);
    // The view is detached first and the logic then destroyed with its editor still open. That has
    // to remove the unsaved work type and leave the saved one.
    logic->setView(nullptr);
    logic.reset();
    EXPECT_EQ(count(), 1u);
    // The editor outlives the logic here, so its closing report must not reach into the destroyed
    // object.
    editor.close(false);
}

TEST_F(SettingsScreenTest, WorkTypeRowsAndTheirDeleteQuestion) {
    logic->didSelectSegment(1);
    auto a = settingsObject->workTypesManager()->addNewWorkType();
    auto b = settingsObject->workTypesManager()->addNewWorkType();
    // The work types were added straight to the manager and not through the logic, so the rows
    // have to be rebuilt before their cells are read.
    logic->update();
    EXPECT_EQ(cell(a->ID()).cellType, 0);
    EXPECT_EQ(cell(b->ID()).cellType, 1);
    EXPECT_FALSE(cell(a->ID()).empty);

    logic->workTypeCellViewDidPressEdit("");
    EXPECT_FALSE(editor.shown);
    logic->workTypeCellViewDidPressDelete(a->ID());
    EXPECT_EQ(alerts.shown().back().message, "Are you sure you want delete the work type?");
    // Index 1 cancels, so both work types are still there; asking again and answering 0 removes
    // one.
    alerts.answer(1);
    EXPECT_EQ(settingsObject->workTypesManager()->childsCount(), 2u);
    logic->workTypeCellViewDidPressDelete(a->ID());
    alerts.answer(0);
    EXPECT_EQ(settingsObject->workTypesManager()->childsCount(), 1u);
}

TEST_F(SettingsScreenTest, TheAccountRowFollowsTheSession) {
    EXPECT_FALSE(cell("auth").loggedIn);
    // Action 1 opens the login screen and 0 the registration screen. All three screens are pushed
    // in the order of the calls.
    logic->doLaunchAction(1);
    logic->doLaunchAction(0);
    logic->authCellDoAction("changepassword");
    EXPECT_EQ(accounts.pushed, (std::vector<std::string>{"GULoginViewController", "GURegisterViewController",
                                                         "GUChangePasswordViewController"}));
    session.loggedIn = true;
    // The session was changed directly, so the row shows the login only after an update.
    logic->update();
    EXPECT_TRUE(cell("auth").loggedIn);
    EXPECT_EQ(cell("auth").loginEmail, "a@example.com");
    // On the account row "login" works as a switch: with a session open it logs out and pushes no
    // screen, so the count stays at 3.
    logic->authCellDoAction("login");
    EXPECT_FALSE(session.loggedIn);
    EXPECT_FALSE(cell("auth").loggedIn);
    EXPECT_EQ(accounts.pushed.size(), 3u);
}

// "Login" is answered to a question asked while logged out; a user who logged in meanwhile (the
// settings window is a window of its own) must not be logged out by that answer.
TEST_F(SettingsScreenTest, TheLoginLaunchActionNeverLogsOut) {
    session.loggedIn = true;
    // Unlike "login" on the account row, this action does nothing while a session is open: it
    // neither ends the session nor opens a screen.
    logic->doLaunchAction(1);
    EXPECT_TRUE(session.loggedIn);
    EXPECT_TRUE(accounts.pushed.empty());
    // The same call opens the login screen once the session is closed, which shows that the
    // session state alone held it back before.
    session.loggedIn = false;
    logic->doLaunchAction(1);
    EXPECT_EQ(accounts.pushed, std::vector<std::string>{"GULoginViewController"});
}

} // namespace
