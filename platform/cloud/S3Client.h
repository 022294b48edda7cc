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

// What the store answers of one object.
struct S3ObjectInfo {
    std::optional<double> lastModified; // seconds since 1970; none when unreadable
    std::string entityTag;              // strong and quoted ("abc"), however sent; empty when none came
};

struct S3Object {
    std::string key;
    std::optional<double> lastModified; // seconds since 1970, millisecond precision; none when unreadable
};

// The S3 operations the transfers use. Each call blocks until its request ends; one request runs
// at a time. Failures carry the HTTP status (0 when no answer came) and the service's message.
class S3Client {
  public:
    S3Client(const ClientConfiguration& configuration, std::shared_ptr<AWSCredentialsProvider> credentials);

    // Answers the new object's entity tag (spelled as S3ObjectInfo's). With `writeOver` the write is
    // conditional: only over the object with that entity tag (If-Match), or, when it is empty, only
    // where no object exists (If-None-Match: *); a refusal fails with status 412.
    AWSOutcome<std::string> putObject(const std::string& bucket, const std::string& key,
                                      const std::string& filePath,
                                      const std::optional<std::string>& writeOver = std::nullopt);
    // Stores the body at `targetPath` (see DownloadFile) and answers the object's time and tag. A
    // target that cannot be written fails before the request. With `ifModifiedSince` or
    // `ifNoneMatch` (an entity tag), an object unchanged since fails with status 304 and no file is
    // touched. A body larger than `maxBytes` (0: any size) fails as BodyTooLarge, unread when its
    // length says so, else once the cap is reached; the target is left as it was.
    AWSOutcome<S3ObjectInfo> getObject(const std::string& bucket, const std::string& key,
                                       std::optional<double> ifModifiedSince, const std::string& targetPath,
                                       const std::string& ifNoneMatch = {}, std::size_t maxBytes = 0);
    AWSOutcome<S3ObjectInfo> headObject(const std::string& bucket, const std::string& key);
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
    std::size_t maxAnswerBytes_;
    std::size_t maxListingBytes_;
};
