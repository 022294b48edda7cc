#pragma once

#include "platform/cloud/AWSCredentialsProvider.h"
#include "platform/cloud/CognitoIdentityClient.h"
#include "platform/cloud/PersistentCognitoIdentityProvider.h"

#include <memory>
#include <mutex>
#include <optional>

// Keeps the credentials of the identity service and asks for new ones when there are none, when
// they expire within renewalMargin, or after the repository's logins changed. A failed exchange
// is not kept: the next request asks again.
class CognitoCachingCredentialsProvider : public AWSCredentialsProvider {
  public:
    static constexpr double renewalMargin = 300; // seconds

    CognitoCachingCredentialsProvider(std::shared_ptr<PersistentCognitoIdentityProvider> identityRepository,
                                      std::shared_ptr<CognitoIdentityClient> identityClient);
    ~CognitoCachingCredentialsProvider() override;

    AWSOutcome<AWSCredentials> GetAWSCredentials() override;

  protected:
    // One exchange with the identity service.
    virtual AWSOutcome<AWSCredentials> GetCredentialsFromCognito() = 0;

    std::shared_ptr<PersistentCognitoIdentityProvider> identityRepository_;
    std::shared_ptr<CognitoIdentityClient> identityClient_;

  private:
    std::mutex mutex_;
    std::optional<AWSCredentials> cached_;
};
