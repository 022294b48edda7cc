/*
 * Hands out cached credentials and runs the subclass's exchange when they are missing or near
 * expiry. The mutex is held throughout, so two callers cannot run exchanges at once.
 */
#include "platform/cloud/CognitoCachingCredentialsProvider.h"

#include "platform/foundation/Clock.h"

CognitoCachingCredentialsProvider::CognitoCachingCredentialsProvider(
    std::shared_ptr<PersistentCognitoIdentityProvider> identityRepository,
    std::shared_ptr<CognitoIdentityClient> identityClient)
    : identityRepository_(std::move(identityRepository)), identityClient_(std::move(identityClient)) {
    identityRepository_->SetLoginsUpdatedCallback([this](const PersistentCognitoIdentityProvider&) {
        std::lock_guard lock(mutex_);
        cached_.reset();
    });
}

CognitoCachingCredentialsProvider::~CognitoCachingCredentialsProvider() {
    // The callback captures this, and the shared repository may outlive the provider.
    identityRepository_->SetLoginsUpdatedCallback({});
}

AWSOutcome<AWSCredentials> CognitoCachingCredentialsProvider::GetAWSCredentials() {
    std::lock_guard lock(mutex_);
    // With the margin of 300, credentials that expire at 1000 are reused only while the clock is
    // below 700.
    if (cached_ && cached_->expiration - renewalMargin > Clock::now()) return {std::nullopt, *cached_};
    cached_.reset();
    auto outcome = GetCredentialsFromCognito();
    if (outcome.isSuccess()) cached_ = outcome.value;
    return outcome;
}
