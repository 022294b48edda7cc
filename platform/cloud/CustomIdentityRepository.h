#pragma once

#include "platform/cloud/PersistentCognitoIdentityProvider.h"

#include <string>

// The identity id and token that the account service issued for a developer-authenticated
// identity. Made with the pair of the moment; a new pair means a new repository.
class CustomIdentityRepository : public PersistentCognitoIdentityProvider {
  public:
    // The login provider under which the identity service expects tokens it issued itself to
    // developer-authenticated identities.
    static constexpr const char* developerLoginKey = "cognito-identity.amazonaws.com";

    CustomIdentityRepository(std::string identityId, std::string token);

    bool HasIdentityId() const override;
    bool HasLogins() const override;
    std::string GetIdentityId() const override;
    // Exactly one entry, under developerLoginKey, even when the token is empty.
    std::map<std::string, LoginAccessTokens> GetLogins() override;
    std::string GetAccountId() const override;
    std::string GetIdentityPoolId() const override;
    void PersistIdentityId(const std::string& identityId) override;
    // The logins must hold developerLoginKey.
    void PersistLogins(const std::map<std::string, LoginAccessTokens>& logins) override;

    bool Matches(const std::string& identityId, const std::string& token) const;

  private:
    std::string identityId_;
    std::string token_;
};
