#pragma once

#include "platform/foundation/ZKError.h"

#include <functional>
#include <optional>
#include <string>

// The user session: whether an account is logged in and the account operations. The sync engine
// and its server sides implement it; the account screens call only this.
class ZKNetworkUserSessionProtocol {
  public:
    using Completion = std::function<void(bool success, const std::optional<ZKError>& error)>;

    virtual ~ZKNetworkUserSessionProtocol() = default;

    virtual bool isLogin() const = 0;
    virtual std::string loginEmail() const = 0;
    virtual std::string loginHash() const = 0;
    virtual std::string accountId() const = 0;
    virtual void resetPasswordWithEmail(const std::string& email, Completion completion) = 0;
    virtual void logOut() = 0;
    virtual void loginWithEmail(const std::string& email, const std::string& password,
                                Completion completion) = 0;
    virtual void signUpWithEmail(const std::string& email, const std::string& userName,
                                 const std::string& password, bool subscription, Completion completion) = 0;
    virtual void changePasswordFrom(const std::string& oldPassword, const std::string& newPassword,
                                    Completion completion) = 0;
    virtual bool isPasswordValid(const std::string&) { return false; }
    virtual void deleteAccountWithCompletion(Completion) {}
    virtual void logIntoFile(const std::string& text) = 0;
};
