#pragma once

#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

// The sign-up screen's port: its two check boxes.
class GURegisterScreenPort : public virtual ZKAuthorizationScreenPort {
  public:
    virtual bool isTermsOfUseAccepted() const = 0;
    virtual bool isSubscriptionWanted() const = 0;
};

// The sign-up screen: five checks in order, then the sign-up (which also logs the new account
// in); back to the settings screen on success.
class GURegisterViewControllerLogic : public ZKAuthorizationControllerLogic {
  public:
    GURegisterViewControllerLogic(GURegisterScreenPort& screen, SessionSource session);

    void signUpButtonDidPressed();
    // Return in the confirmation field signs up; the other keys follow the focus chain.
    bool takesMovement(GUField field, int movement) const override {
        return field == GUField::Confirm && movement == kReturnTextMovement;
    }
    void controlTextDidEndEditing(GUField field, int movement) override;

  protected:
    std::vector<GUField> secretFields() const override { return {GUField::Password, GUField::Confirm}; }

  private:
    GURegisterScreenPort& screen_;
};
