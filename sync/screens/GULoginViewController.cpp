/*
 * Builds the login screen and leads from it to sign-up and password restore. The login button
 * hands over to logic_, while the links push a new screen that takes over this one's data source
 * and back image. Results and close requests go to the optional delegate, including those the
 * restore screen sends, because this screen is its delegate. Settings made before the view exists
 * are kept in members and applied by buildView.
 */
#include "sync/screens/GULoginViewController.h"

#include "controls/ZKFlatButton.h"
#include "controls/ZKTextField.h"
#include "platform/desktop/Localized.h"
#include "sync/screens/GUForgotPassword.h"
#include "sync/screens/GURegisterViewController.h"
#include "sync/screens/ZKAuthorizationLayout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

GULoginViewController::GULoginViewController() : logic_(*this, [this] { return userSession(); }) {}

void GULoginViewController::buildView(QWidget* root) {
    ZKAuthorizationLayout layout(root);
    backButton_ = makeBackLink(root);
    closeButton_ = new QPushButton(root);
    closeButton_->setFlat(true);
    closeButton_->hide();
    QObject::connect(closeButton_, &QPushButton::clicked, root, [this] { closeWindow(); });
    layout.addTop(backButton_, closeButton_);
    ZKTextField* email = addTextField(root, GUField::Email, "E-mail");
    email->setText(defaultEmail_);
    layout.addField(email);
    QWidget* back = nullptr;
    addSecureField(root, GUField::Password, "Password", &back);
    layout.addField(back);
    loginButton_ = makeMainButton(root, "Login");
    QObject::connect(loginButton_, &QAbstractButton::clicked, root, [this] { logic_.loginPressed(); });
    layout.addField(loginButton_);
    signUp_ = makeLink(root, "Sign Up", Qt::AlignLeft);
    forgotPassword_ = makeLink(root, "Forgot Password?", Qt::AlignRight);
    QObject::connect(signUp_, &QPushButton::clicked, root,
                     [this] { allowSignUp_ ? openSignUp() : openRestore(); });
    QObject::connect(forgotPassword_, &QPushButton::clicked, root, [this] { openRestore(); });
    layout.addPair(signUp_, forgotPassword_);
    updateButtons();
}

void GULoginViewController::updateButtons() {
    // The setters may run before buildView has created the buttons; buildView calls this again at
    // its end.
    if (!signUp_) return;
    backButton_->setVisible(showBackButton());
    forgotPassword_->setVisible(allowSignUp_);
    // Without sign-up, the left link takes over the restore text and the right one is hidden.
    signUp_->setText(localized(allowSignUp_ ? "Sign Up" : "Forgot Password?"));
}

void GULoginViewController::setAllowSignUp(bool allow) {
    allowSignUp_ = allow;
    updateButtons();
}

void GULoginViewController::setShowBackButton(bool show) {
    logic_.setShowBackButton(show);
    updateButtons();
}

void GULoginViewController::setDefaultEmail(const QString& email) {
    defaultEmail_ = email;
    // Replaces whatever the field holds, including text the user has typed.
    if (QLineEdit* edit = field(GUField::Email)) edit->setText(email);
}

// A running login ends by popping the top screen: nothing goes on top of it meanwhile.
void GULoginViewController::openSignUp() {
    if (!navigation() || logic_.isBusy()) return;
    auto screen = std::make_unique<GURegisterViewController>();
    screen->setDataSource(dataSource());
    if (!backImage().isNull()) screen->setBackButtonImage(backImage(), imagePosition());
    navigation()->pushAuthorizationController(std::move(screen));
}

void GULoginViewController::openRestore() {
    if (!navigation() || logic_.isBusy()) return;
    auto screen = std::make_unique<GUForgotPassword>();
    screen->setDataSource(dataSource());
    screen->setDelegate(this);
    // Passes on the default set by the host, not what is currently typed in the field.
    screen->setDefaultEmail(defaultEmail_);
    if (!backImage().isNull()) screen->setBackButtonImage(backImage(), imagePosition());
    screen->view();
    // Qt calls a widget visible only when its ancestors are shown too, so the restore screen gets
    // a close button only if the user can see one here.
    if (closeButton_ && closeButton_->isVisible() && !closeButton_->icon().isNull())
        screen->showCloseButton(closeButton_->icon());
    navigation()->pushAuthorizationController(std::move(screen));
}

void GULoginViewController::closeWindow() {
    if (delegate_) delegate_->closeLoginViewController(*this);
}

void GULoginViewController::closeLoginViewController(ZKAuthorizationController&) {
    // The delegate is given this login screen, not the restore screen that asked.
    closeWindow();
}

void GULoginViewController::didLogIn() {
    if (delegate_) delegate_->loggedInFromLoginViewController(*this);
}
