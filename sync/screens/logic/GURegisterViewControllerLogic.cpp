/*
 * Validates the sign-up form and sends it to the session, stopping at the first check that fails
 * so that one press shows one alert. The fields are read from the screen at each press, and Return
 * in the confirmation field takes the same path as the button.
 */
#include "sync/screens/logic/GURegisterViewControllerLogic.h"

#include "platform/foundation/AlertPort.h"
#include "util/StringHelpers.h"

GURegisterViewControllerLogic::GURegisterViewControllerLogic(GURegisterScreenPort& screen,
                                                             SessionSource session)
    : ZKAuthorizationControllerLogic(screen, std::move(session)), screen_(screen) {}

void GURegisterViewControllerLogic::signUpButtonDidPressed() {
    if (isBusy()) return;
    const std::string name = screen_.text(GUField::Name);
    if (name.empty()) return showAlert(localized("Please enter your name"));
    const std::string email = screen_.text(GUField::Email);
    if (!StringHelpers::isValidEmail(email)) return showAlert(localized("Invalid email address"));
    const std::string password = screen_.text(GUField::Password);
    if (password.empty()) return showAlert(localized("Please enter a password"));
    if (password != screen_.text(GUField::Confirm))
        return showAlert(localized("Password does not match the confirm password"));
    if (!screen_.isTermsOfUseAccepted())
        return showAlert(localized("Please indicate that you have read and accepted the Terms of Use."));
    ZKNetworkUserSessionProtocol* session = userSession();
    if (!session) return;
    // beginRequest runs this only while the screen is still shown, so the pop needs no check of
    // its own.
    auto completion = beginRequest(true, true, [this](bool success, const std::optional<ZKError>& error) {
        if (success) return screen_.popToRootViewController();
        // A failure without an error or with an empty domain ends silently; the lines below rely
        // on this one to dereference `error`.
        if (!error || error->domain.empty()) return;
        if (error->code == 7) return showAlert(localized("Account with such email address already exists"));
        showAlert(describe(*error));
    });
    session->signUpWithEmail(email, name, password, screen_.isSubscriptionWanted(), completion);
}

void GURegisterViewControllerLogic::controlTextDidEndEditing(GUField field, int movement) {
    if (!takesMovement(field, movement)) return;
    signUpButtonDidPressed();
    // Focus is dropped whether the request was sent or a check failed.
    screen_.clearFocus();
}
