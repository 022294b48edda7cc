#pragma once

#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

// The login screen's port: the navigation only it does.
class GULoginScreenPort : public virtual ZKAuthorizationScreenPort {
  public:
    virtual void openSignUp() = 0;
    virtual void openRestore() = 0;
    // Asks the host to close the screen (the delegate's closeLoginViewController).
    virtual void closeWindow() = 0;
    // Tells the host of a login (the delegate's loggedInFromLoginViewController).
    virtual void didLogIn() = 0;
};

// The login screen: e-mail and password checked, a logged-in account logged out first, then the
// login; wrong e-mail or password shows one fixed alert.
class GULoginViewControllerLogic : public ZKAuthorizationControllerLogic {
  public:
    GULoginViewControllerLogic(GULoginScreenPort& screen, SessionSource session);

    bool showBackButton() const { return showBackButton_; }
    void setShowBackButton(bool show) { showBackButton_ = show; }

    void loginPressed();
    void controlTextDidEndEditing(GUField field, int movement) override;

  protected:
    std::vector<GUField> secretFields() const override { return {GUField::Password}; }

  private:
    void loginDidEnd(bool success, const std::optional<ZKError>& error);

    GULoginScreenPort& screen_;
    bool showBackButton_ = true;
};
