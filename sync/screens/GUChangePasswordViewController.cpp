/*
 * Builds the account screen with two independent forms, one for changing the password and one for
 * deleting the account. The fields are registered under GUField keys, and each button only
 * forwards its click to logic_, which does the work.
 */
#include "sync/screens/GUChangePasswordViewController.h"

#include "controls/ZKFlatButton.h"
#include "sync/screens/ZKAuthorizationLayout.h"

#include <QLabel>

GUChangePasswordViewController::GUChangePasswordViewController(UserDefaults& defaults,
                                                               std::string supportEmail)
    : logic_(
          *this, [this] { return userSession(); }, defaults, std::move(supportEmail)) {}

void GUChangePasswordViewController::buildView(QWidget* root) {
    ZKAuthorizationLayout layout(root);
    layout.addTop(makeBackLink(root));
    layout.addField(makeLabel(root, "CHANGE ACCOUNT PASSWORD", "login_label_color", 0x5C5C5C));
    for (auto [which, placeholder] :
         {std::pair{GUField::OldPassword, "Current password"}, std::pair{GUField::Password, "New password"},
          std::pair{GUField::Confirm, "Confirm password"}}) {
        QWidget* back = nullptr;
        addSecureField(root, which, placeholder, &back);
        layout.addField(back);
    }
    changeButton_ = makeMainButton(root, "Change password");
    // With root as the context object, Qt drops the connection when the view is destroyed.
    QObject::connect(changeButton_, &QAbstractButton::clicked, root,
                     [this] { logic_.changePasswordAction(); });
    layout.addField(changeButton_);
    layout.addField(makeLabel(root, "DELETE ACCOUNT", "login_label_color", 0x5C5C5C), 30);
    QWidget* back = nullptr;
    // Has a key of its own, so it is not confused with the current password above.
    addSecureField(root, GUField::DeletionPassword, "Account password", &back);
    layout.addField(back);
    deleteButton_ = makeMainButton(root, "Delete account");
    QObject::connect(deleteButton_, &QAbstractButton::clicked, root,
                     [this] { logic_.deleteAccountPressed(); });
    layout.addField(deleteButton_);
    setMainButton(changeButton_);
}
