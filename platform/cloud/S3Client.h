#pragma once

#include "platform/cloud/AWSCredentialsProvider.h"
#include "platform/cloud/AWSOutcome.h"
#include "platform/cloud/ClientConfiguration.h"
#include "platform/cloud/HttpClient.h"
#include "platform/cloud/S3Endpoint.h"
#include "platform/cloud/SigV4Signer.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct S3Object {
    std::string key;
    std::optional<double> lastModified; // seconds since 1970, millisecond precision; none when unreadable
};

// The S3 operations the transfers use. Each call blocks until its request ends; one request runs
// at a time. Failures carry the HTTP status (0 when no answer came) and the service's message.
class S3Client {
  public:
    S3Client(const ClientConfiguration& configuration, std::shared_ptr<AWSCredentialsProvider> credentials);

    AWSOutcome<std::monostate> putObject(const std::string& bucket, const std::string& key,
                                         const std::string& filePath);
    // Stores the body at `targetPath` (see DownloadFile) and answers the Last-Modified time. A target
    // that cannot be written fails before the request. With `ifModifiedSince`, an unchanged object
    // fails with status 304 and no file is touched.
    AWSOutcome<std::optional<double>> getObject(const std::string& bucket, const std::string& key,
                                                std::optional<double> ifModifiedSince,
                                                const std::string& targetPath);
    // The Last-Modified time.
    AWSOutcome<std::optional<double>> headObject(const std::string& bucket, const std::string& key);
    // Every object under `prefix`, page after page; keys below a further `delimiter` are left out. A
    // listing whose pages never end (a repeated or missing continuation token, too many pages) or
    // whose pages hold more than the configuration's maxListingBytes together fails.
    AWSOutcome<std::vector<S3Object>> listObjectsV2(const std::string& bucket, const std::string& prefix,
                                                    const std::string& delimiter);
    AWSOutcome<std::monostate> deleteObject(const std::string& bucket, const std::string& key);

  private:
    AWSOutcome<HttpResponse> send(HttpRequest request, const std::string& payloadHash,
                                  const HttpClient::BodySink& sink = {});

    S3Endpoint endpoint_;
    SigV4Signer signer_;
    HttpClient http_;
    std::shared_ptr<AWSCredentialsProvider> credentials_;
    std::size_t maxListingBytes_;
};
