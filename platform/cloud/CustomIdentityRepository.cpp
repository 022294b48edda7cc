/*
 * Keeps one identity id and one token in memory and presents them through the identity provider
 * interface, the token as a single login entry. The persist methods change these members and then
 * notify the registered callback.
 */
#include "platform/cloud/CustomIdentityRepository.h"

CustomIdentityRepository::CustomIdentityRepository(std::string identityId, std::string token)
    : identityId_(std::move(identityId)), token_(std::move(token)) {}

bool CustomIdentityRepository::HasIdentityId() const {
    return !identityId_.empty();
}

bool CustomIdentityRepository::HasLogins() const {
    return !token_.empty();
}

std::string CustomIdentityRepository::GetIdentityId() const {
    return identityId_;
}

std::map<std::string, LoginAccessTokens> CustomIdentityRepository::GetLogins() {
    return {{developerLoginKey, LoginAccessTokens{token_, {}, 0}}};
}

std::string CustomIdentityRepository::GetAccountId() const {
    return {};
}

std::string CustomIdentityRepository::GetIdentityPoolId() const {
    return {};
}

void CustomIdentityRepository::PersistIdentityId(const std::string& identityId) {
    identityId_ = identityId;
    // Called after the id is stored, so a callback that reads the repository sees the new one.
    if (identityIdUpdatedCallback_) identityIdUpdatedCallback_(*this);
}

void CustomIdentityRepository::PersistLogins(const std::map<std::string, LoginAccessTokens>& logins) {
    // at() throws std::out_of_range when the key is absent; the old token then stays and no
    // callback runs.
    token_ = logins.at(developerLoginKey).accessToken;
    if (loginsUpdatedCallback_) loginsUpdatedCallback_(*this);
}

bool CustomIdentityRepository::Matches(const std::string& identityId, const std::string& token) const {
    return identityId == identityId_ && token == token_;
}
