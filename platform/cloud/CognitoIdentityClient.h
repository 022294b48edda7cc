#pragma once

#include "platform/cloud/AWSCredentialsProvider.h"
#include "platform/cloud/AWSOutcome.h"
#include "platform/cloud/ClientConfiguration.h"
#include "platform/cloud/HttpClient.h"

#include <map>
#include <string>

// The identity service's JSON 1.1 protocol: the two calls the credentials providers make. Both are
// unsigned; the identity token in the logins is what proves the identity. Thread-safe.
class CognitoIdentityClient {
  public:
    explicit CognitoIdentityClient(const ClientConfiguration& configuration);

    // Temporary credentials for an identity; `logins` maps a login provider to its token.
    AWSOutcome<AWSCredentials> getCredentialsForIdentity(const std::string& identityId,
                                                         const std::map<std::string, std::string>& logins);
    // A new unauthenticated identity id in the pool.
    AWSOutcome<std::string> getId(const std::string& identityPoolId);

  private:
    // The answer's body, or the service's error.
    AWSOutcome<std::string> call(const std::string& operation, const std::string& body);

    std::string url_;
    HttpClient http_;
};
