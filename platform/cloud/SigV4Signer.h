#pragma once

#include "platform/cloud/AWSCredentialsProvider.h"
#include "platform/cloud/HttpClient.h"

#include <string>

// AWS Signature Version 4 for S3 requests: the headers are signed as they are, the path as it is
// encoded in the URL (S3 does not normalise it), the query sorted by encoded name.
class SigV4Signer {
  public:
    SigV4Signer(std::string region, std::string service);

    // Adds X-Amz-Date, X-Amz-Content-SHA256 (`payloadHash`: hex SHA-256 of the body), the session
    // token when the credentials have one, and Authorization.
    void sign(HttpRequest& request, const AWSCredentials& credentials, const std::string& payloadHash,
              double time) const;

    std::string canonicalRequest(const HttpRequest& request, const std::string& payloadHash) const;

  private:
    std::string region_;
    std::string service_;
};
