#pragma once

#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

// The password restore screen: the e-mail checked, the connection checked (its own message), then
// the request; one modal alert tells the result, and a success leads back to the settings screen.
// An answer of failure without an error is told as a failure.
class GUForgotPasswordLogic : public ZKAuthorizationControllerLogic {
  public:
    using ZKAuthorizationControllerLogic::ZKAuthorizationControllerLogic;

    void forgotPasswordButtonDidPressed();
    // Return restores; Tab follows the focus chain.
    bool takesMovement(GUField, int movement) const override { return movement == kReturnTextMovement; }
    void controlTextDidEndEditing(GUField field, int movement) override;

  protected:
    std::vector<GUField> secretFields() const override { return {}; }

  private:
    void restoreDidEnd(bool success, const std::optional<ZKError>& error);
};
