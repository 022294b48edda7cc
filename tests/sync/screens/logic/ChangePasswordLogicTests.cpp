/*
 * Checks the logic behind the screen that changes the password and deletes the account, with a
 * scripted session, a recording screen and a defaults file in a temporary folder. A change goes
 * from the field checks to one request and its outcome. A deletion goes through a password check,
 * a confirming question and then the request, while wrong passwords are counted in the file and
 * lock it at three. Tests take the recorded events and calls after each step, so an expectation
 * holds just what that step did.
 */
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/screens/logic/GUChangePasswordViewControllerLogic.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const char* const kSupport = "help@maker.example";

// A request's end: what the screen did and the alerts shown.
struct ResultCase {
    const char* name;
    bool success;
    std::optional<ZKError> error;
    std::string events, alerts;
};

// Member order matters: the logic is built last because it refers to the screen, the session and
// the defaults, and it is destroyed first for the same reason. The folder likewise outlives the
// defaults whose file it holds.
struct ChangePasswordLogic : testing::Test {
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    TemporaryFolder folder;
    std::unique_ptr<UserDefaults> defaults =
        std::make_unique<UserDefaults>(folder.path() + "/defaults.plist");
    ScriptedSession session;
    FakePlainScreen screen;
    std::unique_ptr<GUChangePasswordViewControllerLogic> logic = makeLogic();

    // Both actions need an account, so tests start logged in and switch the flag off where they
    // need the opposite.
    ChangePasswordLogic() { session.loggedIn = true; }

    std::unique_ptr<GUChangePasswordViewControllerLogic> makeLogic() {
        return std::make_unique<GUChangePasswordViewControllerLogic>(
            screen, [this] { return &session; }, *defaults, kSupport);
    }
    void type(const std::string& old, const std::string& fresh, const std::string& confirmation) {
        screen.texts[GUField::OldPassword] = old;
        screen.texts[GUField::Password] = fresh;
        screen.texts[GUField::Confirm] = confirmation;
    }
    // Presses Delete with that account password and answers what the last alert said.
    std::string deleteWith(const std::string& password) {
        screen.texts[GUField::DeletionPassword] = password;
        // Earlier alerts stay in the list, so a change in its size is what tells a new alert from
        // an old one.
        const std::size_t before = alerts.shown().size();
        logic->deleteAccountPressed();
        return alerts.shown().size() == before ? "<none>" : alerts.shown().back().message;
    }
    // The count as another reader of the file sees it.
    Value storedCount() const {
        // A second object opened on the same path shows that the count was written to the file and
        // isn't just held in the logic's own defaults.
        UserDefaults reader(defaults->path());
        return reader.objectForKey(GUChangePasswordViewControllerLogic::kWrongPasswordCountKey);
    }
};

TEST_F(ChangePasswordLogic, ChecksShowOneAlertAndMoveTheFocus) {
    struct Case {
        std::string old, fresh, confirmation, alert, events;
    };
    // One unit over the limit; the 250 units tried after the loop must pass.
    const std::string tooLong = utf16Units(251); // with characters outside the BMP
    const std::vector<Case> cases{
        {"", "n", "n", "Please enter the current password", "focus OldPassword"},
        {"o", "", "n", "Please enter a new password", "focus Password"},
        {"o", "n", "", "Please confirm the new password", "focus Confirm"},
        {"o", "n", "m", "New password does not match the confirm password",
         "empty Password, empty Confirm, focus Password"},
        {"o", tooLong, tooLong, "Password is too long.", "focus Password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        type(c.old, c.fresh, c.confirmation);
        logic->changePasswordAction();
        ASSERT_FALSE(alerts.shown().empty());
        EXPECT_EQ(alerts.shown().back().message, c.alert);
        // A mismatch empties both new fields, as the user can't see which one was mistyped, while
        // a new password that is too long stays in place.
        EXPECT_EQ(screen.take(), c.events);
        EXPECT_EQ(screen.text(GUField::OldPassword), c.old); // the current password stays
        // None of the failed checks may reach the session.
        EXPECT_EQ(session.take(), "");
    }
    const std::string longest = utf16Units(250);
    type("o", longest, longest);
    logic->changePasswordAction();
    EXPECT_EQ(session.take(), "change o " + longest);
}

TEST_F(ChangePasswordLogic, OutcomesOfAChange) {
    const std::vector<ResultCase> cases{
        {"success", true, std::nullopt, "busy off, pop", ""},
        {"service error", false, makeZKAWSError(7, "Invalid Password."), "busy off", "Invalid Password."},
        {"literal text", false, ZKError{"D", 12, "50% of %1"}, "busy off", "50% of %1"},
        {"empty domain", false, ZKError{"", -1, {}}, "busy off", ""},
        // Changed on the service, but the login with it failed: done, and a login is needed.
        {"changed, not logged in", false,
         makeZKAWSError(kZKAWSPasswordChangedLoginFailed,
                        "Your password has been changed. Please log in with the new password."),
         "busy off, pop", "Your password has been changed. Please log in with the new password."},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The alerts of this case are expected in this port, so each case starts from an empty
        // list.
        FakeAlertPort caseAlerts;
        type("old", "new", "new");
        // Return in the last field submits the change just as the button does.
        logic->controlTextDidEndEditing(GUField::Confirm, kReturnTextMovement);
        EXPECT_EQ(screen.take(), "unfocus, busy on"); // the button stays enabled
        EXPECT_EQ(session.take(), "change old new");
        logic->changePasswordAction(); // one request at a time
        EXPECT_EQ(session.take(), "");
        // Ending the request also lets the next case send its own; while it waits, further presses
        // are ignored.
        session.finish(c.success, c.error);
        EXPECT_EQ(screen.take(), c.events);
        EXPECT_EQ(alertTexts(caseAlerts), c.alerts);
    }
}

// Return and Tab both lead from the old password to the new one and on to the confirmation. In the
// deletion field they must do nothing even with the right password typed, so that a stray key
// can't start a deletion.
TEST_F(ChangePasswordLogic, KeysWalkThePasswordFieldsAndDoNothingInTheDeletionField) {
    logic->controlTextDidEndEditing(GUField::OldPassword, kReturnTextMovement);
    logic->controlTextDidEndEditing(GUField::Password, kTabTextMovement);
    EXPECT_EQ(screen.take(), "unfocus, focus Password, unfocus, focus Confirm");
    screen.texts[GUField::DeletionPassword] = "right";
    logic->controlTextDidEndEditing(GUField::DeletionPassword, kReturnTextMovement);
    logic->controlTextDidEndEditing(GUField::DeletionPassword, kTabTextMovement);
    EXPECT_EQ(screen.take(), "");
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_EQ(session.take(), "");
}

// The count goes 1, 2, 3, and the third wrong password already gets the message that points to
// support. From then on even the right password is refused before the session is asked, and the
// count stays at 3.
TEST_F(ChangePasswordLogic, ThreeWrongPasswordsLockTheDeletionWithoutAskingTheSession) {
    const std::string check = "You have entered wrong account password. Please check it and try again.";
    EXPECT_EQ(deleteWith("wrong"), check);
    EXPECT_EQ(screen.take(), "empty DeletionPassword, focus DeletionPassword");
    EXPECT_EQ(storedCount(), Value(std::int64_t(1)));
    EXPECT_EQ(deleteWith("wrong"), check);
    EXPECT_EQ(
        deleteWith("wrong"),
        "You have entered wrong account password. Please contact us at help@maker.example to delete your "
        "account.");
    EXPECT_EQ(session.take(), "check wrong; check wrong; check wrong");
    EXPECT_EQ(deleteWith("right"), "Please contact us at help@maker.example to delete your account.");
    EXPECT_EQ(session.take(), "");
    EXPECT_EQ(storedCount(), Value(std::int64_t(3)));
}

// One wrong password is counted first, then four tries are made while logged out. Had those been
// checked and counted, the three wrong ones would have passed the limit and locked the deletion;
// instead the count stays at 1 and the right password still leads to the question after the login.
TEST_F(ChangePasswordLogic, DeletingWhileLoggedOutSaysSoAndCountsNothing) {
    deleteWith("wrong");
    session.take();
    session.loggedIn = false;
    for (const char* password : {"right", "wrong", "wrong", "wrong"})
        EXPECT_EQ(deleteWith(password), "You are not logged in. Please log in to delete your account.");
    EXPECT_EQ(session.take(), "");
    EXPECT_EQ(storedCount(), Value(std::int64_t(1)));
    session.loggedIn = true;
    EXPECT_EQ(deleteWith("right"), "Are you sure you want to delete your account me@b.cd?");
}

// Logged out under the open screen (a renewal refused, the password changed elsewhere): the
// change went out without an account and came back as a message about missing parameters.
TEST_F(ChangePasswordLogic, ChangingWhileLoggedOutSaysSoAndSendsNothing) {
    session.loggedIn = false;
    type("old", "new", "new");
    logic->changePasswordAction();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().back().message, "You are not logged in. Please log in to change your password.");
    EXPECT_EQ(session.take(), "");
    // No field is emptied and the focus stays, so the same input can be sent unchanged after the
    // login below.
    EXPECT_EQ(screen.take(), "");
    session.loggedIn = true;
    logic->changePasswordAction();
    EXPECT_EQ(session.take(), "change old new");
}

// The logic's defaults object exists before another one writes 3 to the file, so the lock shows
// only if the logic reads the file again on each press. Removing the key must lift the lock the
// same way.
TEST_F(ChangePasswordLogic, TheCountIsReadAfreshFromTheFile) {
    UserDefaults other(defaults->path());
    other.setIntegerForKey(3, GUChangePasswordViewControllerLogic::kWrongPasswordCountKey);
    EXPECT_EQ(deleteWith("right"), "Please contact us at help@maker.example to delete your account.");
    other.removeObjectForKey(GUChangePasswordViewControllerLogic::kWrongPasswordCountKey);
    EXPECT_EQ(deleteWith(""), "Please enter the account password");
    EXPECT_EQ(screen.take(), "focus DeletionPassword");
}

// The right password clears the count before the question is answered, so cancelling doesn't bring
// it back and the next wrong password counts as the first again.
TEST_F(ChangePasswordLogic, ACorrectPasswordAfterOneWrongRemovesTheCount) {
    deleteWith("wrong");
    EXPECT_EQ(deleteWith("right"), "Are you sure you want to delete your account me@b.cd?");
    EXPECT_EQ(alerts.shown().back().buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_TRUE(storedCount().isNone());
    // Drops the events of the two presses, leaving only what Cancel does.
    screen.take();
    // Alerts are answered from the oldest, so this message has to go before the question can be
    // reached.
    alerts.answer(0); // the wrong-password message
    alerts.answer(1); // Cancel
    EXPECT_EQ(screen.take(), "empty DeletionPassword, unfocus");
    EXPECT_EQ(session.take(), "check wrong; check right");
    EXPECT_EQ(deleteWith("wrong"), "You have entered wrong account password. Please check it and try again.");
    EXPECT_EQ(storedCount(), Value(std::int64_t(1)));
}

// The question names an account, and its answer counts only for that one. Delete sends nothing if
// the session has switched to another account meanwhile, or if the screen was left while the
// question was open.
TEST_F(ChangePasswordLogic, DeleteActsOnlyForTheAccountThatWasAskedAbout) {
    deleteWith("right");
    logic->deleteAccountPressed(); // the question is still open
    session.email = "other@b.cd";
    alerts.answer(0);
    // A single check shows that the second press was ignored, and the absence of "delete" that the
    // answer was dropped.
    EXPECT_EQ(session.take(), "check right");
    EXPECT_EQ(screen.take(), "empty DeletionPassword, unfocus");

    session.email = "me@b.cd";
    deleteWith("right");
    logic->screenDidLeave();
    screen.take();
    alerts.answer(0);
    EXPECT_EQ(session.take(), "check right");
    EXPECT_EQ(screen.take(), "");
}

TEST_F(ChangePasswordLogic, OutcomesOfADeletion) {
    // A deletion succeeds only with the flag set and no error: success with an error gets the same
    // message as a failure without one.
    const std::vector<ResultCase> cases{
        {"success", true, std::nullopt, "empty DeletionPassword, unfocus, pop",
         "Your request has been sent, account deletion will be completed within 24 hours."},
        {"service error", false, makeZKAWSError(11, "Unable to delete account. Please try again later."),
         "empty DeletionPassword, unfocus",
         "Unable to delete account. Please try again later. / You can contact us at help@maker.example to "
         "request "
         "your account deletion."},
        {"failure without an error", false, std::nullopt, "empty DeletionPassword, unfocus",
         "Unable to perform operation, please contact us at help@maker.example to delete your account."},
        {"success with an error", true, ZKError{"", 3, {}}, "empty DeletionPassword, unfocus",
         "Unable to perform operation, please contact us at help@maker.example to delete your account."},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAlertPort caseAlerts;
        // Typed again for each case, because every outcome empties the field.
        screen.texts[GUField::DeletionPassword] = "right";
        logic->deleteAccountPressed();
        // Button 0 is Delete; only this answer sends the request, after the password check.
        caseAlerts.answer(0);
        EXPECT_EQ(session.take(), "check right; delete");
        screen.take();
        logic->deleteAccountPressed(); // one request at a time
        EXPECT_EQ(session.take(), "");
        session.finish(c.success, c.error);
        EXPECT_EQ(screen.take(), c.events);
        const std::string texts = alertTexts(caseAlerts);
        // The first alert is the confirming question; skipping past the first " | ", three
        // characters long, leaves the text of the outcome.
        EXPECT_EQ(texts.substr(texts.find(" | ") + 3), c.alerts);
    }
}

// The screen left while the message of a finished request was up; once the message was dismissed
// the logic went back from the screen the settings window had already left, or moved the focus
// into it.
TEST_F(ChangePasswordLogic, AScreenLeftWhileItsMessageIsUpIsNotActedOn) {
    FakeAlertPort caseAlerts;
    screen.texts[GUField::DeletionPassword] = "right";
    logic->deleteAccountPressed();
    caseAlerts.answer(0);
    EXPECT_EQ(session.take(), "check right; delete");
    // The hook leaves the screen while the success message is up, so the pop that normally follows
    // must not come.
    caseAlerts.setWhileModal([&](const AlertPort::Alert&) { logic->screenDidLeave(); });
    session.finish(true, std::nullopt);
    EXPECT_EQ(caseAlerts.shown().back().message,
              "Your request has been sent, account deletion will be completed within 24 hours.");
    // Only "pop" is looked for, since leaving the screen records events of its own.
    EXPECT_EQ(screen.take().find("pop"), std::string::npos);

    screen.texts[GUField::DeletionPassword] = "";
    auto fresh = makeLogic();
    // Here the logic is destroyed from inside its own alert, so after the alert returns it must
    // not touch its members or move the focus.
    caseAlerts.setWhileModal([&](const AlertPort::Alert&) { fresh.reset(); });
    screen.take();
    fresh->deleteAccountPressed();
    EXPECT_EQ(caseAlerts.shown().back().message, "Please enter the account password");
    EXPECT_EQ(screen.take().find("focus DeletionPassword"), std::string::npos);
}

// The deletion field is emptied too, though nothing was typed there.
TEST_F(ChangePasswordLogic, LeavingEmptiesEveryPasswordField) {
    type("o", "n", "n");
    logic->screenDidLeave();
    EXPECT_EQ(screen.take(), "empty OldPassword, empty Password, empty Confirm, empty DeletionPassword");
}

} // namespace
