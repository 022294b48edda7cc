#pragma once

#include "sync/screens/ZKAuthorizationController.h"
#include "sync/screens/logic/GUForgotPasswordLogic.h"

#include <QPushButton>

// Asked to close the screens (the login screen passes it on to its own host).
class GUForgotPasswordDelegate {
  public:
    virtual ~GUForgotPasswordDelegate() = default;
    virtual void closeLoginViewController(ZKAuthorizationController& screen) = 0;
};

// The password restore screen: an e-mail and the restore button.
class GUForgotPassword : public ZKAuthorizationController {
  public:
    GUForgotPassword();
    const char* className() const override { return "GUForgotPassword"; }
    ZKAuthorizationControllerLogic& logic() override { return logic_; }

    void setDefaultEmail(const QString& email);
    // Held weakly.
    void setDelegate(GUForgotPasswordDelegate* delegate) { delegate_ = delegate; }
    void showCloseButton(const QIcon& image);
    void forgotPasswordButtonDidPressed() { logic_.forgotPasswordButtonDidPressed(); }
    QAbstractButton* restoreButton() const { return restoreButton_; }

  protected:
    void buildView(QWidget* root) override;

  private:
    GUForgotPasswordLogic logic_;
    GUForgotPasswordDelegate* delegate_ = nullptr;
    QString defaultEmail_;
    QPointer<QPushButton> closeButton_;
    QPointer<QAbstractButton> restoreButton_;
};
