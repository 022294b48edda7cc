/*
 * Gives the caching base class an exchange based on a repository's id and token.
 */
#pragma once

#include "platform/cloud/CognitoCachingCredentialsProvider.h"
#include "platform/cloud/CustomIdentityRepository.h"

// Exchanges a developer-authenticated identity (id and token) for temporary credentials.
class CustomCognitoCredentialsProvider : public CognitoCachingCredentialsProvider {
  public:
    CustomCognitoCredentialsProvider(std::shared_ptr<CustomIdentityRepository> identityRepository,
                                     std::shared_ptr<CognitoIdentityClient> identityClient);

  protected:
    // The base class calls this with its mutex held, so it must not call GetAWSCredentials().
    AWSOutcome<AWSCredentials> GetCredentialsFromCognito() override;
};
