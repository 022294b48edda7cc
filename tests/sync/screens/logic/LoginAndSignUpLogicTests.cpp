/*
 * Checks the logic of the login and sign-up screens with a scripted session and recording screens.
 * A submit passes the input checks, disables the button, shows the busy sign and sends one
 * request; the test then ends that request with finish() and compares the screen's events and the
 * alerts. Errors are ended by hand with chosen domains and codes, because some codes of the
 * service get a text of their own while other errors are shown as they came.
 */
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct LoginLogic : testing::Test {
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    ScriptedSession session;
    FakeLoginScreen screen;
    std::unique_ptr<GULoginViewControllerLogic> logic =
        std::make_unique<GULoginViewControllerLogic>(screen, [this] { return &session; });

    void type(const std::string& email, const std::string& password) {
        screen.texts[GUField::Email] = email;
        screen.texts[GUField::Password] = password;
    }
};

struct InputCase {
    std::string email, password, alert;
};

// The part after the last dot must have two to twelve letters: "c" fails, "cd" and twelve letters
// pass, thirteen fail.
TEST_F(LoginLogic, BadInputShowsOneAlertAndSendsNothing) {
    const std::string ok = "pw";
    const std::vector<InputCase> cases{
        {"a@b.c", ok, "Invalid email address"},             // one letter after the last dot
        {"a@b.abcdefghijkl", ok, ""},                       // twelve letters pass
        {"a@b.abcdefghijklm", ok, "Invalid email address"}, // thirteen fail
        {"a@bcd", ok, "Invalid email address"},             // no dot after "@"
        {"", ok, "Invalid email address"},
        {"a@b.cd", "", "Please enter a password"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.password);
        type(c.email, c.password);
        // The list keeps the alerts of earlier cases, so exactly one more than before is expected.
        const std::size_t before = alerts.shown().size();
        logic->loginPressed();
        if (c.alert.empty()) {
            EXPECT_EQ(session.take(), "login " + c.email + " pw");
            // Without this the login would still be running and the next case's press would be
            // ignored.
            session.finish(true);
            screen.take();
        } else {
            ASSERT_EQ(alerts.shown().size(), before + 1);
            EXPECT_EQ(alerts.shown().back().message, c.alert);
            EXPECT_EQ(session.take(), "");
            EXPECT_EQ(screen.take(), ""); // fields as typed, no indicator
        }
    }
}

// The logout has to come first in the log: made after the login was sent, it would end the new
// session instead of the old one.
TEST_F(LoginLogic, ALoggedInAccountIsLoggedOutBeforeTheLogin) {
    session.loggedIn = true;
    type("new@b.cd", "pw");
    logic->loginPressed();
    EXPECT_EQ(session.take(), "logout; login new@b.cd pw");
}

struct OutcomeCase {
    const char* name;
    bool success;
    std::optional<ZKError> error;
    // Decides how a successful login leaves the screen: pop with the back link, close without it.
    // The sign-up cases share this type but don't use the value.
    bool showBackButton;
    std::string events, alerts;
};

// Codes 6 and 7 of the service's domain share one fixed text, which doesn't tell whether the
// address or the password was wrong. The same code 7 from another domain keeps its own message, so
// the domain has to be compared as well as the code. Percent signs must come through unchanged,
// which shows that messages aren't used as format strings.
TEST_F(LoginLogic, OutcomesMoveTheScreenOrShowTheirAlert) {
    const std::string fixed = "Unable to Login. / The email address or password you entered is incorrect";
    const std::vector<OutcomeCase> cases{
        {"success with back link", true, std::nullopt, true, "pop, logged in", ""},
        {"success without back link", true, std::nullopt, false, "close, logged in", ""},
        {"invalid e-mail", false, makeZKAWSError(6, "Invalid Email."), true, "", fixed},
        {"invalid password", false, makeZKAWSError(7, "Invalid Password."), true, "", fixed},
        {"empty domain", false, ZKError{"", -1, {}}, true, "", ""},
        {"other service error", false, makeZKAWSError(0, "Unable to connect to auth server."), true, "",
         "Unable to connect to auth server."},
        {"input check of the session", false, ZKError{"Password is too long.", -1, {}}, true, "",
         "Password is too long."},
        {"code 7 of another domain", false, ZKError{"Other", 7, "Kept 100% as %1 says"}, true, "",
         "Kept 100% as %1 says"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAlertPort caseAlerts;
        logic->setShowBackButton(c.showBackButton);
        type("a@b.cd", "pw");
        logic->loginPressed();
        EXPECT_EQ(screen.take(), "button off, busy on");
        session.finish(c.success, c.error);
        // The screen is made usable again before it moves: a success with the back link gives
        // "busy off, button on, pop, logged in".
        const std::string moved = c.events.empty() ? "" : ", " + c.events;
        EXPECT_EQ(screen.take(), "busy off, button on" + moved);
        EXPECT_EQ(alertTexts(caseAlerts), c.alerts);
        session.take();
    }
}

TEST_F(LoginLogic, ARepeatedSubmitWhileALoginRunsSendsNothing) {
    // A second login would log out the first, whose indicator then never stopped.
    type("a@b.cd", "pw");
    logic->loginPressed();
    logic->controlTextDidEndEditing(GUField::Password, kReturnTextMovement);
    logic->controlTextDidEndEditing(GUField::Password, kReturnTextMovement);
    logic->loginPressed();
    // Four submits, by button and by Return, give one request; the two Returns still clear the
    // focus.
    EXPECT_EQ(session.take(), "login a@b.cd pw");
    EXPECT_EQ(session.pendingCount(), 1u);
    EXPECT_EQ(screen.take(), "button off, busy on, unfocus, unfocus");
    session.finish(false, makeZKAWSError(0, "Unable to connect to auth server."));
    EXPECT_EQ(screen.take(), "busy off, button on");
    // Once the failure has arrived, the same input can be sent again.
    logic->loginPressed();
    EXPECT_EQ(session.take(), "login a@b.cd pw");
}

// After the screen was left, a late completion still stops the busy sign and enables the button,
// but shows no alert. After the logic was destroyed, it must not touch the screen at all.
TEST_F(LoginLogic, ACompletionAfterTheScreenLeftOrDiedDoesNothing) {
    type("a@b.cd", "pw");
    logic->loginPressed();
    logic->screenDidLeave();
    EXPECT_EQ(screen.take(), "button off, busy on, empty Password");
    session.finish(false, makeZKAWSError(7, "Invalid Password."));
    EXPECT_EQ(screen.take(), "busy off, button on");
    EXPECT_TRUE(alerts.shown().empty());

    auto other = std::make_unique<GULoginViewControllerLogic>(screen, [this] { return &session; });
    type("a@b.cd", "pw");
    // The first logic's request is already finished, so this one is the oldest in the queue and
    // the finish() below reaches it.
    other->loginPressed();
    screen.take();
    other.reset();
    session.finish(true);
    EXPECT_EQ(screen.take(), "");
}

TEST_F(LoginLogic, ReturnAndTabMoveToThePasswordThenLogIn) {
    type("a@b.cd", "pw");
    logic->controlTextDidEndEditing(GUField::Email, kTabTextMovement);
    EXPECT_EQ(screen.take(), "unfocus, focus Password");
    // A movement that is neither Return nor Tab, such as a click elsewhere, leaves the focus
    // alone.
    logic->controlTextDidEndEditing(GUField::Email, 0);
    EXPECT_EQ(screen.take(), "");
    logic->controlTextDidEndEditing(GUField::Password, kReturnTextMovement);
    EXPECT_EQ(screen.take(), "unfocus, button off, busy on");
    EXPECT_EQ(session.take(), "login a@b.cd pw");
}

struct SignUpLogic : testing::Test {
    FakeScheduler scheduler;
    FakeAlertPort alerts;
    ScriptedSession session;
    FakeRegisterScreen screen;
    GURegisterViewControllerLogic logic{screen, [this] { return &session; }};

    void type(const std::string& name, const std::string& email, const std::string& password,
              const std::string& confirmation) {
        // Replaces the whole map, so nothing from an earlier case remains in the fields.
        screen.texts = {{GUField::Name, name},
                        {GUField::Email, email},
                        {GUField::Password, password},
                        {GUField::Confirm, confirmation}};
    }
};

// The first row breaks all five rules, and each later row mends the one just reported, so the next
// check in line shows its alert: name, address, password, confirmation, terms.
TEST_F(SignUpLogic, ChecksRunInOrderAndTheFirstFailureAloneIsShown) {
    struct Case {
        std::string name, email, password, confirmation;
        bool terms;
        std::string alert;
    };
    const std::vector<Case> cases{
        {"", "bad", "", "x", false, "Please enter your name"},
        {"Ann", "bad", "", "x", false, "Invalid email address"},
        {"Ann", "a@b.cd", "", "x", false, "Please enter a password"},
        {"Ann", "a@b.cd", "pw", "px", false, "Password does not match the confirm password"},
        {"Ann", "a@b.cd", "pw", "pw", false,
         "Please indicate that you have read and accepted the Terms of Use."},
        {"   ", "a@b.cd", "pw", "pw", true, ""}, // a name of spaces is the session's to judge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        type(c.name, c.email, c.password, c.confirmation);
        screen.terms = c.terms;
        const std::size_t before = alerts.shown().size();
        logic.signUpButtonDidPressed();
        if (c.alert.empty()) {
            // This request is never finished, so the accepted row has to stay last; a further
            // submit would be ignored while it waits.
            EXPECT_EQ(session.take(), "signup a@b.cd [   ] pw no-news");
        } else {
            ASSERT_EQ(alerts.shown().size(), before + 1);
            EXPECT_EQ(alerts.shown().back().message, c.alert);
            EXPECT_EQ(session.take(), "");
        }
    }
}

// Code 7 means here that the address is registered with another password, so it is shown as an
// account that already exists. Other errors keep their text, percent signs included.
TEST_F(SignUpLogic, OutcomesAndTheNewsFlag) {
    const std::vector<OutcomeCase> cases{
        {"success", true, std::nullopt, true, "root", ""},
        {"wrong password of a registered e-mail", false, makeZKAWSError(7, "Invalid Password."), true, "",
         "Account with such email address already exists"},
        {"empty domain", false, ZKError{"", -1, {}}, true, "", ""},
        {"other error, shown as it is", false, makeZKAWSError(2, "Already 50% there %1"), true, "",
         "Already 50% there %1"},
        {"input check of the session", false, ZKError{"Name contains special characters.", -1, {}}, true, "",
         "Name contains special characters."},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAlertPort caseAlerts;
        type("Ann", "a@b.cd", "pw", "pw");
        // Set here because the default is off; the log then ends in "news" instead of "no-news".
        screen.subscription = true;
        logic.signUpButtonDidPressed();
        EXPECT_EQ(session.take(), "signup a@b.cd [Ann] pw news");
        EXPECT_EQ(screen.take(), "button off, busy on");
        session.finish(c.success, c.error);
        const std::string moved = c.events.empty() ? "" : ", " + c.events;
        EXPECT_EQ(screen.take(), "busy off, button on" + moved);
        EXPECT_EQ(alertTexts(caseAlerts), c.alerts);
    }
}

// Unlike on the login screen, Return in the password field does nothing, and neither does Tab in
// the confirmation. Two Returns in the confirmation send one request, and the focus is cleared
// after the request starts, where the login clears it before.
TEST_F(SignUpLogic, ReturnInTheConfirmationSignsUpOnceAndOtherKeysDoNothing) {
    type("Ann", "a@b.cd", "pw", "pw");
    logic.controlTextDidEndEditing(GUField::Password, kReturnTextMovement);
    logic.controlTextDidEndEditing(GUField::Confirm, kTabTextMovement);
    EXPECT_EQ(session.take(), "");
    logic.controlTextDidEndEditing(GUField::Confirm, kReturnTextMovement);
    logic.controlTextDidEndEditing(GUField::Confirm, kReturnTextMovement);
    EXPECT_EQ(session.take(), "signup a@b.cd [Ann] pw no-news");
    EXPECT_EQ(screen.take(), "button off, busy on, unfocus, unfocus");
}

// Only the passwords go when the screen is left; the name stays as typed for a return to it.
TEST_F(SignUpLogic, LeavingEmptiesBothPasswordFields) {
    type("Ann", "a@b.cd", "pw", "pw");
    logic.screenDidLeave();
    EXPECT_EQ(screen.take(), "empty Password, empty Confirm");
    EXPECT_EQ(screen.text(GUField::Name), "Ann");
}

} // namespace
