/*
 * Asks the session to restore the password of the typed address and reports the outcome in one
 * alert. The button and the Return key share one path: the checks, then beginRequest, then
 * restoreDidEnd, and after a success the dismissed alert moves the screen back.
 */
#include "sync/screens/logic/GUForgotPasswordLogic.h"

#include "platform/foundation/AlertPort.h"
#include "util/Reachability.h"
#include "util/StringHelpers.h"

void GUForgotPasswordLogic::forgotPasswordButtonDidPressed() {
    if (isBusy()) return;
    const std::string email = screen().text(GUField::Email);
    if (!StringHelpers::isValidEmail(email)) return showAlert(localized("Invalid email address"));
    if (!Reachability::checkReachabilityWithMessage(true)) return;
    ZKNetworkUserSessionProtocol* session = userSession();
    if (!session) return;
    // This request shows the busy indicator but leaves the button enabled, so the isBusy() check
    // above is what stops a second press.
    session->resetPasswordWithEmail(
        email, beginRequest(true, false, [this](bool success, const std::optional<ZKError>& error) {
            restoreDidEnd(success, error);
        }));
}

void GUForgotPasswordLogic::restoreDidEnd(bool success, const std::optional<ZKError>& error) {
    // An error with an empty domain ends silently; `success` false without an error still gets the
    // general failure text below.
    if (error && error->domain.empty()) return;
    AlertPort* port = AlertPort::shared();
    if (!port) return;
    AlertPort::Alert alert;
    alert.buttons = {localized("OK")};
    const bool restored = success && !error;
    if (restored) {
        alert.message = localized("Please check your email.");
        alert.informativeText =
            localized("Your password and further instructions have been sent to your email address.");
        alert.style = AlertPort::Style::Informational;
    } else {
        alert.message = localized("Unable to restore your password.");
        alert.informativeText =
            error ? describe(*error) : localized("Unable to restore password. Please try again later.");
    }
    // The callback may outlive this object, so the token is tested before hasLeft() or screen() is
    // touched.
    port->show(alert, [this, alive = aliveToken(), restored](int) {
        if (alive.lock() && restored && !hasLeft()) screen().popToRootViewController();
    });
}

void GUForgotPasswordLogic::controlTextDidEndEditing(GUField field, int movement) {
    if (!takesMovement(field, movement)) return;
    forgotPasswordButtonDidPressed();
    screen().clearFocus();
}
