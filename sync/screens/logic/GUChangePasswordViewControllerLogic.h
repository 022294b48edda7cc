#pragma once

#include "sync/screens/logic/ZKAuthorizationControllerLogic.h"

class UserDefaults;

// The account screen of a logged-in user: changing the password, and deleting the account behind
// its password and a persistent count of wrong attempts ("NOFADA" in `defaults`, read afresh
// before each use and written to disk after each change). The deletion is asked once more; the
// answer counts only while the account asked about is still the one logged in.
class GUChangePasswordViewControllerLogic : public ZKAuthorizationControllerLogic {
  public:
    static constexpr const char* kWrongPasswordCountKey = "NOFADA";

    // `defaults` must outlive the logic; `supportEmail` is named in every message that sends the
    // user to the maker.
    GUChangePasswordViewControllerLogic(ZKAuthorizationScreenPort& screen, SessionSource session,
                                        UserDefaults& defaults, std::string supportEmail);

    void changePasswordAction();
    void deleteAccountPressed();
    // Return or Tab moves through the three password fields and then changes the password; in
    // the deletion field they do nothing.
    void controlTextDidEndEditing(GUField field, int movement) override;

  protected:
    std::vector<GUField> secretFields() const override {
        return {GUField::OldPassword, GUField::Password, GUField::Confirm, GUField::DeletionPassword};
    }

  private:
    // The user's answer to the deletion question, about the account with that e-mail and id.
    void deletionAnswered(int button, const std::string& email, const std::string& accountId);
    void deletionDidEnd(bool success, const std::optional<ZKError>& error);
    void emptyDeletionField();
    std::string withSupport(const char* format) const;

    UserDefaults& defaults_;
    std::string supportEmail_;
    bool asking_ = false;
};
