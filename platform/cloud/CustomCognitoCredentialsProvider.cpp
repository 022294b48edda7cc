/*
 * Trades the repository's identity id and developer token for temporary credentials. The base
 * class asks for this exchange when its cache cannot serve, and the id and token are read from the
 * repository again each time.
 */
#include "platform/cloud/CustomCognitoCredentialsProvider.h"

CustomCognitoCredentialsProvider::CustomCognitoCredentialsProvider(
    std::shared_ptr<CustomIdentityRepository> identityRepository,
    std::shared_ptr<CognitoIdentityClient> identityClient)
    : CognitoCachingCredentialsProvider(std::move(identityRepository), std::move(identityClient)) {}

AWSOutcome<AWSCredentials> CustomCognitoCredentialsProvider::GetCredentialsFromCognito() {
    std::string identityId = identityRepository_->GetIdentityId();
    auto logins = identityRepository_->GetLogins();
    auto entry = logins.find(CustomIdentityRepository::developerLoginKey);
    // Without an entry the login is still sent, with an empty token.
    std::string token = entry == logins.end() ? std::string() : entry->second.accessToken;
    return identityClient_->getCredentialsForIdentity(identityId,
                                                      {{CustomIdentityRepository::developerLoginKey, token}});
}
