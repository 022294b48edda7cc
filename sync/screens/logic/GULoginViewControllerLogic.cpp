/*
 * Checks the typed e-mail and password, logs in through the session and, on success, leaves the
 * screen and tells the host. loginPressed starts the request and loginDidEnd takes its answer;
 * Return or Tab moves from the e-mail to the password and from there into the same loginPressed.
 */
#include "sync/screens/logic/GULoginViewControllerLogic.h"

#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/AlertPort.h"
#include "util/StringHelpers.h"

GULoginViewControllerLogic::GULoginViewControllerLogic(GULoginScreenPort& screen, SessionSource session)
    : ZKAuthorizationControllerLogic(screen, std::move(session)), screen_(screen) {}

void GULoginViewControllerLogic::loginPressed() {
    if (isBusy()) return;
    const std::string email = screen_.text(GUField::Email);
    if (!StringHelpers::isValidEmail(email)) return showAlert(localized("Invalid email address"));
    const std::string password = screen_.text(GUField::Password);
    if (password.empty()) return showAlert(localized("Please enter a password"));
    ZKNetworkUserSessionProtocol* session = userSession();
    if (!session) return;
    // The request is opened before the log-out, so the logic already counts as busy while the
    // session changes state.
    auto completion = beginRequest(true, true, [this](bool success, const std::optional<ZKError>& error) {
        loginDidEnd(success, error);
    });
    if (session->isLogin()) session->logOut();
    session->loginWithEmail(email, password, completion);
}

void GULoginViewControllerLogic::loginDidEnd(bool success, const std::optional<ZKError>& error) {
    if (success) {
        if (showBackButton_)
            screen_.popViewController();
        else
            screen_.closeWindow();
        screen_.didLogIn();
        return;
    }
    // A failure without an error, or with an empty domain, shows nothing.
    if (!error || error->domain.empty()) return;
    // Codes 6 and 7 count as wrong credentials only in this domain; the same numbers from another
    // domain reach the general alert below.
    if (error->domain == ZKAWSErrorDomain && (error->code == 6 || error->code == 7))
        return showAlertWithTitle(localized("Unable to Login."),
                                  localized("The email address or password you entered is incorrect"));
    showAlert(localized(describe(*error)));
}

void GULoginViewControllerLogic::controlTextDidEndEditing(GUField field, int movement) {
    if (movement != kReturnTextMovement && movement != kTabTextMovement) return;
    // Focus is dropped first; done later, it would undo the move to the password field.
    screen_.clearFocus();
    if (field == GUField::Email)
        screen_.focusField(GUField::Password);
    else if (field == GUField::Password)
        loginPressed();
}
