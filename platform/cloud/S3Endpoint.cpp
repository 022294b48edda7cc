/*
 * Builds S3 request URLs from the configured region, endpoint and page size. Object and listing
 * URLs share one bucket base, to which a key or a query is appended.
 */
#include "platform/cloud/S3Endpoint.h"

#include "platform/cloud/UriEncoding.h"

S3Endpoint::S3Endpoint(const ClientConfiguration& configuration)
    : region_(configuration.region), endpoint_(configuration.s3Endpoint),
      pageKeys_(configuration.listingPageKeys) {
    while (endpoint_.ends_with('/'))
        endpoint_.pop_back();
}

std::string S3Endpoint::bucketUrl(const std::string& bucket) const {
    // The bucket becomes part of the host name here, unencoded, so it must be valid there.
    if (endpoint_.empty()) return "https://" + bucket + ".s3." + region_ + ".amazonaws.com/";
    return endpoint_ + '/' + percentEncode(bucket) + '/';
}

std::string S3Endpoint::objectUrl(const std::string& bucket, const std::string& key) const {
    return bucketUrl(bucket) + percentEncode(key, "/");
}

std::string S3Endpoint::listingUrl(const std::string& bucket, const std::string& prefix,
                                   const std::string& delimiter,
                                   const std::optional<std::string>& continuationToken) const {
    // Parameters in sorted order, as they are signed.
    std::string query;
    if (continuationToken) query += "continuation-token=" + percentEncode(*continuationToken) + '&';
    query += "delimiter=" + percentEncode(delimiter) + "&list-type=2&";
    // With 0 the parameter is left out and the server chooses the page size.
    if (pageKeys_ > 0) query += "max-keys=" + std::to_string(pageKeys_) + '&';
    query += "prefix=" + percentEncode(prefix);
    return bucketUrl(bucket) + '?' + query;
}
