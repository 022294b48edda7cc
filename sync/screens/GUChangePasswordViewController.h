#pragma once

#include "sync/screens/ZKAuthorizationController.h"
#include "sync/screens/logic/GUChangePasswordViewControllerLogic.h"

class UserDefaults;

// The account screen of a logged-in user: change the password; delete the account.
class GUChangePasswordViewController : public ZKAuthorizationController {
  public:
    // `defaults` keeps the count of wrong deletion passwords; it must outlive the screen.
    GUChangePasswordViewController(UserDefaults& defaults, std::string supportEmail);
    const char* className() const override { return "GUChangePasswordViewController"; }
    ZKAuthorizationControllerLogic& logic() override { return logic_; }
    void viewDidAppear() override { focusField(GUField::OldPassword); }

    QAbstractButton* changePasswordButton() const { return changeButton_; }
    QAbstractButton* deleteAccountButton() const { return deleteButton_; }

  protected:
    void buildView(QWidget* root) override;

  private:
    GUChangePasswordViewControllerLogic logic_;
    QPointer<QAbstractButton> changeButton_;
    QPointer<QAbstractButton> deleteButton_;
};
