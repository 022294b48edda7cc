/*
 * Drives the password-restore logic against fakes and checks what the user would see. A test puts
 * an address in the screen's texts, starts the request by button or by ending the edit, then
 * answers by hand with session.finish and alerts.answer. Each take() returns what was recorded
 * since the previous one, so the sequence of calls pins the order of effects.
 */
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "sync/screens/logic/GUForgotPasswordLogic.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/sync/SyncFixtures.h"
#include "tests/sync/screens/logic/AccountScreenFakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct RestoreLogic : testing::Test {
    FakeScheduler scheduler;
    SwitchableReachability reachability;
    ScriptedSession session;
    FakePlainScreen screen;
    // Declared after the screen and session it refers to, so it is destroyed before them.
    std::unique_ptr<GUForgotPasswordLogic> logic =
        std::make_unique<GUForgotPasswordLogic>(screen, [this] { return &session; });

    RestoreLogic() { screen.texts[GUField::Email] = "a@b.cd"; }
};

TEST_F(RestoreLogic, OutcomesShowOneModalAlertAndOnlyASuccessLeadsBack) {
    struct Case {
        const char* name;
        bool success;
        std::optional<ZKError> error;
        std::string alert; // empty: none
        bool leadsBack;
    };
    // An error outweighs the flag: success with an error is shown as a failure. The text after the
    // slash is the error's message for ZKAWSErrorDomain, the domain itself for the input check,
    // and a general sentence when no error came.
    const std::vector<Case> cases{
        {"success", true, std::nullopt,
         "Please check your email. / Your password and further instructions have been sent to your email "
         "address.",
         true},
        {"service error, literal", false, ZKError{ZKAWSErrorDomain, 12, "100% sure %1 %@ failed"},
         "Unable to restore your password. / 100% sure %1 %@ failed", false},
        {"input check of the session", false, ZKError{"Invalid email address", -1, {}},
         "Unable to restore your password. / Invalid email address", false},
        {"no without an error", false, std::nullopt,
         "Unable to restore your password. / Unable to restore password. Please try again later.", false},
        {"yes with an error", true, makeZKAWSError(10, "No such account"),
         "Unable to restore your password. / No such account", false},
        {"empty domain", false, ZKError{"", -1, {}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAlertPort alerts;
        logic->forgotPasswordButtonDidPressed();
        EXPECT_EQ(session.take(), "restore a@b.cd");
        EXPECT_EQ(screen.take(), "busy on");
        session.finish(c.success, c.error);
        // "root" must not appear yet: leaving waits for the alert's OK.
        EXPECT_EQ(screen.take(), "busy off");
        EXPECT_EQ(alertTexts(alerts), c.alert);
        if (c.alert.empty()) continue;
        EXPECT_EQ(alerts.shown().back().buttons, std::vector<std::string>{"OK"});
        alerts.answer(0);
        EXPECT_EQ(screen.take(), c.leadsBack ? "root" : "");
    }
}

TEST_F(RestoreLogic, OfflineShowsTheConnectionSheetWithoutIndicatorOrRequest) {
    FakeAlertPort alerts;
    SwitchableReachability::reachable = false;
    logic->forgotPasswordButtonDidPressed();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "No internet connection");
    EXPECT_EQ(screen.take(), "");
    EXPECT_EQ(session.take(), "");
}

TEST_F(RestoreLogic, AnInvalidAddressIsRefusedBeforeTheConnectionCheck) {
    FakeAlertPort alerts;
    SwitchableReachability::reachable = false;
    screen.texts[GUField::Email] = "a@b";
    logic->forgotPasswordButtonDidPressed();
    // Both conditions fail here, and the one alert names the address, so that check runs first.
    EXPECT_EQ(alertTexts(alerts), "Invalid email address");
    EXPECT_EQ(session.take(), "");
}

TEST_F(RestoreLogic, ReturnRestoresOnceAndAnAnswerAfterLeavingMovesNothing) {
    FakeAlertPort alerts;
    logic->controlTextDidEndEditing(GUField::Email, kTabTextMovement);
    EXPECT_EQ(session.take(), "");
    logic->controlTextDidEndEditing(GUField::Email, kReturnTextMovement);
    // The first Return's request is still pending, so this one adds an unfocus but no second
    // request or "busy on".
    logic->controlTextDidEndEditing(GUField::Email, kReturnTextMovement);
    EXPECT_EQ(session.take(), "restore a@b.cd");
    EXPECT_EQ(screen.take(), "busy on, unfocus, unfocus");
    session.finish(true);
    logic->screenDidLeave();
    // The success alert outlived the screen's leaving, so its OK no longer records "root".
    alerts.answer(0);
    EXPECT_EQ(screen.take(), "busy off");
    logic.reset(); // a session that answers after the screen died
    EXPECT_EQ(session.pendingCount(), 0u);
}

} // namespace
