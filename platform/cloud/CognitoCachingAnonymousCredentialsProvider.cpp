/*
 * Gets credentials without a login: the first exchange asks the identity service for an id in the
 * pool and stores it in a repository that starts empty, and later exchanges reuse that id.
 */
#include "platform/cloud/CognitoCachingAnonymousCredentialsProvider.h"

#include "platform/cloud/CustomIdentityRepository.h"

CognitoCachingAnonymousCredentialsProvider::CognitoCachingAnonymousCredentialsProvider(
    std::string identityPoolId, std::shared_ptr<CognitoIdentityClient> identityClient)
    : CognitoCachingCredentialsProvider(std::make_shared<CustomIdentityRepository>("", ""),
                                        std::move(identityClient)),
      identityPoolId_(std::move(identityPoolId)) {}

AWSOutcome<AWSCredentials> CognitoCachingAnonymousCredentialsProvider::GetCredentialsFromCognito() {
    if (!identityRepository_->HasIdentityId()) {
        auto identityId = identityClient_->getId(identityPoolId_);
        if (!identityId.isSuccess()) return AWSOutcome<AWSCredentials>::failure(*identityId.error);
        identityRepository_->PersistIdentityId(identityId.value);
    }
    // The empty login map makes the client leave "Logins" out of the request.
    return identityClient_->getCredentialsForIdentity(identityRepository_->GetIdentityId(), {});
}
