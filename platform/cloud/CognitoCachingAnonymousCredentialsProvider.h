#pragma once

#include "platform/cloud/CognitoCachingCredentialsProvider.h"

#include <string>

// Credentials of an unauthenticated identity of a pool: the identity is asked for once and kept
// for the provider's life.
class CognitoCachingAnonymousCredentialsProvider : public CognitoCachingCredentialsProvider {
  public:
    CognitoCachingAnonymousCredentialsProvider(std::string identityPoolId,
                                               std::shared_ptr<CognitoIdentityClient> identityClient);

  protected:
    AWSOutcome<AWSCredentials> GetCredentialsFromCognito() override;

  private:
    std::string identityPoolId_;
};
