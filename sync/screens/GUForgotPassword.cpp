/*
 * Builds the password restore screen, whose e-mail field and button feed logic_. The default
 * e-mail can be set before or after the view exists, and the close button stays hidden until a
 * host supplies an icon; its click goes to the delegate, if there is one.
 */
#include "sync/screens/GUForgotPassword.h"

#include "controls/ZKFlatButton.h"
#include "controls/ZKTextField.h"
#include "sync/screens/ZKAuthorizationLayout.h"

#include <QLabel>
#include <QPushButton>

GUForgotPassword::GUForgotPassword() : logic_(*this, [this] { return userSession(); }) {}

void GUForgotPassword::buildView(QWidget* root) {
    ZKAuthorizationLayout layout(root);
    closeButton_ = new QPushButton(root);
    closeButton_->setFlat(true);
    closeButton_->hide();
    QObject::connect(closeButton_, &QPushButton::clicked, root, [this] {
        if (delegate_) delegate_->closeLoginViewController(*this);
    });
    layout.addTop(makeBackLink(root), closeButton_);
    layout.addField(makeLabel(root, "Enter your email address below and further instructions will be sent",
                              "login_label_color", 0x5C5C5C));
    ZKTextField* email = addTextField(root, GUField::Email, "E-mail");
    email->setText(defaultEmail_);
    layout.addField(email);
    restoreButton_ = makeMainButton(root, "Restore Password");
    QObject::connect(restoreButton_, &QAbstractButton::clicked, root,
                     [this] { logic_.forgotPasswordButtonDidPressed(); });
    layout.addField(restoreButton_);
}

void GUForgotPassword::setDefaultEmail(const QString& email) {
    defaultEmail_ = email;
    // Before the view is built there is no field, and buildView fills in the stored text later.
    if (QLineEdit* edit = field(GUField::Email)) edit->setText(email);
}

void GUForgotPassword::showCloseButton(const QIcon& image) {
    // Makes sure buildView has run, since closeButton_ is null until then.
    view();
    closeButton_->setIcon(image);
    closeButton_->show();
}
