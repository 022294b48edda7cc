/*
 * Abstract source of an identity id and of the login tokens exchanged for credentials, which can
 * also persist both. The base class only stores the two update callbacks and does not call them,
 * so an implementation has to do that itself through the protected members.
 */
#pragma once

#include <functional>
#include <map>
#include <string>

// The tokens of one login provider.
struct LoginAccessTokens {
    std::string accessToken;
    std::string longTermToken;
    long long longTermTokenExpiry = 0;
};

// Where a credentials provider gets the identity id and the logins to exchange for credentials.
class PersistentCognitoIdentityProvider {
  public:
    using IdentityIdUpdatedCallback = std::function<void(const PersistentCognitoIdentityProvider&)>;
    using LoginsUpdatedCallback = std::function<void(const PersistentCognitoIdentityProvider&)>;

    virtual ~PersistentCognitoIdentityProvider() = default;
    virtual bool HasIdentityId() const = 0;
    virtual bool HasLogins() const = 0;
    virtual std::string GetIdentityId() const = 0;
    // Not const, unlike the other getters, so an implementation may change its own state while
    // answering.
    virtual std::map<std::string, LoginAccessTokens> GetLogins() = 0;
    virtual std::string GetAccountId() const = 0;
    virtual std::string GetIdentityPoolId() const = 0;
    virtual void PersistIdentityId(const std::string& identityId) = 0;
    virtual void PersistLogins(const std::map<std::string, LoginAccessTokens>& logins) = 0;

    void SetIdentityIdUpdatedCallback(IdentityIdUpdatedCallback callback) {
        identityIdUpdatedCallback_ = std::move(callback);
    }
    void SetLoginsUpdatedCallback(LoginsUpdatedCallback callback) {
        loginsUpdatedCallback_ = std::move(callback);
    }

  protected:
    // Both stay empty until set, and calling an empty std::function throws, so test them before a
    // call.
    IdentityIdUpdatedCallback identityIdUpdatedCallback_;
    LoginsUpdatedCallback loginsUpdatedCallback_;
};
