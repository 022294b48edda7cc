#pragma once

#include "platform/cloud/ClientConfiguration.h"

#include <optional>
#include <string>

// The URLs of S3 requests: virtual-hosted on the region's AWS endpoint, path-style on a configured
// endpoint. Keys are encoded segment by segment ("/" stays, ":" and spaces are escaped), exactly as
// they are signed.
class S3Endpoint {
  public:
    explicit S3Endpoint(const ClientConfiguration& configuration);

    std::string objectUrl(const std::string& bucket, const std::string& key) const;
    // ListObjectsV2 of `prefix` with `delimiter`, from `continuationToken` on.
    std::string listingUrl(const std::string& bucket, const std::string& prefix, const std::string& delimiter,
                           const std::optional<std::string>& continuationToken) const;

  private:
    std::string bucketUrl(const std::string& bucket) const; // ends with "/"

    std::string region_;
    std::string endpoint_; // empty: AWS, virtual-hosted
    std::size_t pageKeys_;
};
