#pragma once

#include "sync/screens/GUForgotPassword.h"
#include "sync/screens/ZKAuthorizationController.h"
#include "sync/screens/logic/GULoginViewControllerLogic.h"

class GULoginViewController;
#include <QPushButton>
class ZKTextField;

// A host that learns of a login and can close the login screen; both optional.
class GULoginViewControllerDelegate {
  public:
    virtual ~GULoginViewControllerDelegate() = default;
    virtual void loggedInFromLoginViewController(GULoginViewController&) {}
    virtual void closeLoginViewController(ZKAuthorizationController&) {}
};

// The login screen: e-mail, password, the login button, and links to sign-up and restore (with
// sign-up not allowed, the one link opens restore).
class GULoginViewController : public ZKAuthorizationController,
                              public GULoginScreenPort,
                              private GUForgotPasswordDelegate {
  public:
    GULoginViewController();
    const char* className() const override { return "GULoginViewController"; }
    ZKAuthorizationControllerLogic& logic() override { return logic_; }

    bool allowSignUp() const { return allowSignUp_; }
    void setAllowSignUp(bool allow);
    bool showBackButton() const { return logic_.showBackButton(); }
    void setShowBackButton(bool show);
    const QString& defaultEmail() const { return defaultEmail_; }
    void setDefaultEmail(const QString& email);
    // Held weakly.
    void setDelegate(GULoginViewControllerDelegate* delegate) { delegate_ = delegate; }

    void loginPressed() { logic_.loginPressed(); }
    QPushButton* signUpLink() const { return signUp_; }
    QPushButton* forgotPasswordLink() const { return forgotPassword_; }
    QPushButton* closeButton() const { return closeButton_; }
    QAbstractButton* loginButton() const { return loginButton_; }

    // GULoginScreenPort
    void openSignUp() override;
    void openRestore() override;
    void closeWindow() override;
    void didLogIn() override;

  protected:
    void buildView(QWidget* root) override;

  private:
    void updateButtons();
    // The restore screen asks to close: passed on to this screen's delegate.
    void closeLoginViewController(ZKAuthorizationController& screen) override;

    GULoginViewControllerLogic logic_;
    GULoginViewControllerDelegate* delegate_ = nullptr;
    bool allowSignUp_ = true;
    QString defaultEmail_;
    QPointer<QPushButton> backButton_;
    QPointer<QPushButton> signUp_;
    QPointer<QPushButton> forgotPassword_;
    QPointer<QPushButton> closeButton_;
    QPointer<QAbstractButton> loginButton_;
};
