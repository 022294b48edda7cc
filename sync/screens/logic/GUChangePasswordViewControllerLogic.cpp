/*
 * Changes the password and deletes the account on behalf of one screen. Both actions do nothing
 * while a request runs or the deletion question is open, check the login and the input, and then
 * give the session a completion made by beginRequest. Deletion passes from deleteAccountPressed
 * through deletionAnswered to deletionDidEnd. Wrong deletion passwords are counted in the user
 * defaults, so the count outlasts the screen. As the screen can go away during an alert, steps
 * that follow one first check alertAndStillShown.
 */
#include "sync/screens/logic/GUChangePasswordViewControllerLogic.h"

#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/ZKTreeItemNetworkStorage.h"

GUChangePasswordViewControllerLogic::GUChangePasswordViewControllerLogic(ZKAuthorizationScreenPort& screen,
                                                                         SessionSource session,
                                                                         UserDefaults& defaults,
                                                                         std::string supportEmail)
    : ZKAuthorizationControllerLogic(screen, std::move(session)), defaults_(defaults),
      supportEmail_(std::move(supportEmail)) {}

// The format is translated before the address goes in, so a translation has to keep the %@.
std::string GUChangePasswordViewControllerLogic::withSupport(const char* format) const {
    return withArgument(localized(format), supportEmail_);
}

// Checks the fields from top to bottom and stops at the first problem, so the user sees one
// message at a time.
void GUChangePasswordViewControllerLogic::changePasswordAction() {
    if (isBusy() || asking_) return;
    ZKNetworkUserSessionProtocol* session = userSession();
    // Logged out under the open screen: the change would go out without an account.
    if (!session || !session->isLogin())
        return showAlert(localized("You are not logged in. Please log in to change your password."));
    // Shows the message, then puts the cursor in the field to correct, unless the screen went away
    // during the alert.
    auto refuse = [this](const char* message, GUField focus) {
        if (alertAndStillShown(localized(message))) screen().focusField(focus);
    };
    const std::string oldPassword = screen().text(GUField::OldPassword);
    if (oldPassword.empty()) return refuse("Please enter the current password", GUField::OldPassword);
    const std::string newPassword = screen().text(GUField::Password);
    if (newPassword.empty()) return refuse("Please enter a new password", GUField::Password);
    const std::string confirmation = screen().text(GUField::Confirm);
    if (confirmation.empty()) return refuse("Please confirm the new password", GUField::Confirm);
    if (newPassword != confirmation) {
        // Both new entries are emptied so that the pair is typed again; the old password stays.
        screen().emptyField(GUField::Password);
        screen().emptyField(GUField::Confirm);
        return refuse("New password does not match the confirm password", GUField::Password);
    }
    // A password the login refuses would lock the account out after the change.
    if (ZKTreeItemNetworkStorage::isTooLongForAccount(newPassword))
        return refuse("Password is too long.", GUField::Password);
    // At this point the confirmation equals the new password, so either could be passed.
    session->changePasswordFrom(
        oldPassword, confirmation,
        beginRequest(true, false, [this](bool success, const std::optional<ZKError>& error) {
            // An error saying that the password was changed but the login after it failed still
            // counts as a change: the user sees the message, then the screen closes.
            const bool changed = success || (error && error->domain == ZKAWSErrorDomain &&
                                             error->code == kZKAWSPasswordChangedLoginFailed);
            // Plain success, and a failure whose error is missing or has no domain, show no alert.
            // If the screen went away during the alert, it must not be popped afterwards.
            if (!success && error && !error->domain.empty() &&
                !alertAndStillShown(localized(describe(*error))))
                return;
            if (changed) screen().popViewController();
        }));
}

void GUChangePasswordViewControllerLogic::deleteAccountPressed() {
    if (isBusy() || asking_) return;
    ZKNetworkUserSessionProtocol* session = userSession();
    // Logged out under the open screen, even the right password would count as a wrong one.
    if (!session || !session->isLogin())
        return showAlert(localized("You are not logged in. Please log in to delete your account."));
    defaults_.synchronize();
    const std::int64_t count = defaults_.integerForKey(kWrongPasswordCountKey);
    // After three wrong passwords the request ends here, before the entered password is even read.
    if (count > 2) return showAlert(withSupport("Please contact us at %@ to delete your account."));
    const std::string password = screen().text(GUField::DeletionPassword);
    // An empty entry is not counted as a wrong password.
    if (password.empty()) {
        if (alertAndStillShown(localized("Please enter the account password")))
            screen().focusField(GUField::DeletionPassword);
        return;
    }
    AlertPort* port = AlertPort::shared();
    // Without a port nobody could be asked to confirm, so nothing is counted or deleted.
    if (!port) return;
    if (!session->isPasswordValid(password)) {
        // Counts 0, 1 and 2 become 1, 2 and 3, and a negative stored value restarts at 1. The
        // third wrong entry gets the support message, and from then on the check above refuses.
        const std::int64_t wrong = count >= 1 ? count + 1 : 1;
        // Stored before the alert, so closing the screen while it is up does not lose the count.
        defaults_.setIntegerForKey(wrong, kWrongPasswordCountKey);
        defaults_.synchronize();
        if (!alertAndStillShown(
                wrong < 3
                    ? localized("You have entered wrong account password. Please check it and try again.")
                    : withSupport("You have entered wrong account password. Please contact us at %@ "
                                  "to delete your account.")))
            return;
        screen().emptyField(GUField::DeletionPassword);
        return screen().focusField(GUField::DeletionPassword);
    }
    // The right password resets the count, even if the user then cancels the deletion.
    defaults_.removeObjectForKey(kWrongPasswordCountKey);
    defaults_.synchronize();
    const std::string email = session->loginEmail();
    AlertPort::Alert alert;
    alert.message = email.empty()
                        ? localized("Are you sure you want to delete your account?")
                        : withArgument(localized("Are you sure you want to delete your account %@?"), email);
    alert.buttons = {localized("Delete"), localized("Cancel")};
    alert.style = AlertPort::Style::Warning;
    // Set before the question is shown: an answer that came during show() would clear it, and
    // setting it afterwards would leave both actions blocked.
    asking_ = true;
    // The e-mail and account id are copied so the answer can be checked against the account the
    // question was about. The weak token drops an answer that arrives after this object is gone.
    port->show(alert, [this, alive = aliveToken(), email, accountId = session->accountId()](int button) {
        if (alive.lock()) deletionAnswered(button, email, accountId);
    });
}

void GUChangePasswordViewControllerLogic::deletionAnswered(int button, const std::string& email,
                                                           const std::string& accountId) {
    asking_ = false;
    if (hasLeft()) return;
    // Button 0 is Delete, the first in alert.buttons; other answers count as a cancel.
    if (button != 0) {
        emptyDeletionField();
        return;
    }
    // The user may have logged out or switched accounts while the question was open. The session
    // is asked for again, and unless both e-mail and id still match, nothing is deleted.
    ZKNetworkUserSessionProtocol* session = userSession();
    if (!session || !session->isLogin() || session->loginEmail() != email ||
        session->accountId() != accountId)
        return emptyDeletionField();
    session->deleteAccountWithCompletion(
        beginRequest(false, false, [this](bool success, const std::optional<ZKError>& error) {
            deletionDidEnd(success, error);
        }));
}

// The password is emptied whatever the outcome. Only success without an error closes the screen;
// otherwise it stays open with an alert that names the support address.
void GUChangePasswordViewControllerLogic::deletionDidEnd(bool success, const std::optional<ZKError>& error) {
    emptyDeletionField();
    if (success && !error) {
        if (alertAndStillShown(
                localized("Your request has been sent, account deletion will be completed within 24 hours.")))
            screen().popViewController();
        return;
    }
    // An error with a domain has a description to show as the title. The remaining cases, such as
    // a failure without an error, fall through to the general message.
    if (error && !error->domain.empty())
        return showAlertWithTitle(localized(describe(*error)),
                                  withSupport("You can contact us at %@ to request your account deletion."));
    showAlert(withSupport("Unable to perform operation, please contact us at %@ to delete your account."));
}

void GUChangePasswordViewControllerLogic::emptyDeletionField() {
    screen().emptyField(GUField::DeletionPassword);
    screen().clearFocus();
}

// Return and Tab lead from the old password to the new one, then to the confirmation, where either
// key submits the change.
void GUChangePasswordViewControllerLogic::controlTextDidEndEditing(GUField field, int movement) {
    if (movement != kReturnTextMovement && movement != kTabTextMovement) return;
    // Neither key starts a deletion; that takes a call to deleteAccountPressed.
    if (field == GUField::DeletionPassword) return;
    // Comes first, so that a submitted change leaves no field focused unless a refusal picks one.
    screen().clearFocus();
    if (field == GUField::OldPassword)
        screen().focusField(GUField::Password);
    else if (field == GUField::Password)
        screen().focusField(GUField::Confirm);
    else
        changePasswordAction();
}
