#pragma once

#include "platform/cloud/AWSOutcome.h"

#include <string>

// Temporary credentials of the identity service.
struct AWSCredentials {
    std::string accessKeyId;
    std::string secretKey;
    std::string sessionToken;
    double expiration = 0; // seconds since 1970
};

// Source of the credentials that requests are signed with.
class AWSCredentialsProvider {
  public:
    virtual ~AWSCredentialsProvider() = default;
    // Thread-safe.
    virtual AWSOutcome<AWSCredentials> GetAWSCredentials() = 0;
};
