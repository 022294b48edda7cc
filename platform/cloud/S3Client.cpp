#include "platform/cloud/S3Client.h"

#include "platform/cloud/AWSDates.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/DownloadFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Xml.h"

#include <set>

namespace {

const std::string& emptyPayloadHash() {
    static const std::string hash = Crypto::sha256Hex("");
    return hash;
}

// One spelling of a tag, so that tags compare equal wherever they are compared and a store gets
// back the strong tag it sent: a proxy that re-encodes answers weakens tags ("W/"), and some stores
// and proxies leave the quotes off. Empty stays empty (no tag came).
std::string canonicalEntityTag(std::string_view tag) {
    const auto begin = tag.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    tag = tag.substr(begin, tag.find_last_not_of(" \t") - begin + 1);
    if (tag.size() >= 2 && (tag[0] == 'W' || tag[0] == 'w') && tag[1] == '/') tag.remove_prefix(2);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    return tag.empty() ? std::string() : '"' + std::string(tag) + '"';
}

S3ObjectInfo objectInfo(const HttpResponse& response) {
    return {AWSDates::parseHttpDate(response.header("last-modified")),
            canonicalEntityTag(response.header("etag"))};
}

// A listing longer than this many pages is refused: no account folder comes near it, and a server
// that keeps answering "more" must not hold the transfer queue.
constexpr std::size_t kMaxListingPages = 100;

// S3's answers nest three deep (ListBucketResult, Contents, Key); anything far deeper is refused.
constexpr int kAnswerDepth = 8;

// The text of the named child; empty when there is none.
std::string childText(const Xml::Element& element, std::string_view name) {
    const Xml::Element* child = element.child(name);
    return child ? child->text : std::string();
}

} // namespace

S3Client::S3Client(const ClientConfiguration& configuration,
                   std::shared_ptr<AWSCredentialsProvider> credentials)
    : endpoint_(configuration), signer_(configuration.region, "s3"), http_(configuration),
      credentials_(std::move(credentials)), maxAnswerBytes_(configuration.maxBodyBytes),
      maxListingBytes_(configuration.maxListingBytes) {}

AWSOutcome<HttpResponse> S3Client::send(HttpRequest request, const std::string& payloadHash,
                                        const HttpClient::BodySink& sink) {
    auto credentials = credentials_->GetAWSCredentials();
    if (!credentials.isSuccess()) return AWSOutcome<HttpResponse>::failure(*credentials.error);
    signer_.sign(request, credentials.value, payloadHash, Clock::now());
    HttpResponse response = http_.send(request, sink);
    if (!response.isSuccess()) {
        std::string code, message, header; // an error body is XML with these, when the service sent one
        // Its element tree may take no more than the body itself may hold: a few bytes of markup make
        // an element of many.
        if (auto answer = Xml::parse(response.body, kAnswerDepth, maxAnswerBytes_).root) {
            code = childText(*answer, "Code");
            message = childText(*answer, "Message");
            header = childText(*answer, "Header");
        }
        AWSError error =
            serviceError(response.status, response.transportError, std::move(code), std::move(message));
        error.header = std::move(header);
        if (response.bodyTooLarge && response.status >= 200 && response.status < 300)
            error.kind = AWSError::Kind::BodyTooLarge;
        return AWSOutcome<HttpResponse>::failure(std::move(error));
    }
    return {std::nullopt, std::move(response)};
}

AWSOutcome<std::string> S3Client::putObject(const std::string& bucket, const std::string& key,
                                            const std::string& filePath,
                                            const std::optional<std::string>& writeOver) {
    auto payloadHash = Crypto::sha256HexOfFile(filePath);
    if (!payloadHash) {
        return AWSOutcome<std::string>::failure(
            AWSError{AWSError::Kind::SourceFile, 0, {}, "Cannot read " + filePath});
    }
    HttpRequest request{"PUT", endpoint_.objectUrl(bucket, key), {}, {}, filePath};
    if (writeOver) {
        const std::string tag = canonicalEntityTag(*writeOver);
        if (tag.empty())
            request.headers.emplace_back("If-None-Match", "*");
        else
            request.headers.emplace_back("If-Match", tag);
    }
    auto outcome = send(std::move(request), *payloadHash);
    if (!outcome.isSuccess()) return AWSOutcome<std::string>::failure(*outcome.error);
    return {std::nullopt, canonicalEntityTag(outcome.value.header("etag"))};
}

AWSOutcome<S3ObjectInfo> S3Client::getObject(const std::string& bucket, const std::string& key,
                                             std::optional<double> ifModifiedSince,
                                             const std::string& targetPath, const std::string& ifNoneMatch,
                                             std::size_t maxBytes) {
    using Outcome = AWSOutcome<S3ObjectInfo>;
    HttpRequest request{"GET", endpoint_.objectUrl(bucket, key), {}, {}, {}, maxBytes};
    if (ifModifiedSince) {
        const std::optional<std::string> date = AWSDates::httpDate(*ifModifiedSince);
        if (!date)
            return Outcome::failure(serviceError(0, {}, {}, "The change date is no date a server reads."));
        request.headers.emplace_back("If-Modified-Since", *date);
    }
    if (const std::string tag = canonicalEntityTag(ifNoneMatch); !tag.empty())
        request.headers.emplace_back("If-None-Match", tag);
    DownloadFile file(targetPath);
    if (!file.open()) return Outcome::failure(*file.error()); // before anything is asked of the server
    auto outcome = send(std::move(request), emptyPayloadHash(),
                        [&](std::string_view chunk) { return file.write(chunk); });
    if (file.error()) return Outcome::failure(*file.error());
    if (!outcome.isSuccess()) {
        AWSError error = *outcome.error;
        // The answer began but its body did not arrive whole.
        if (error.kind == AWSError::Kind::Service && error.httpStatus >= 200 && error.httpStatus < 300)
            error.kind = AWSError::Kind::TargetFileWrite;
        return Outcome::failure(error);
    }
    if (!file.commit()) return Outcome::failure(*file.error());
    return {std::nullopt, objectInfo(outcome.value)};
}

AWSOutcome<S3ObjectInfo> S3Client::headObject(const std::string& bucket, const std::string& key) {
    auto outcome = send({"HEAD", endpoint_.objectUrl(bucket, key), {}, {}, {}}, emptyPayloadHash());
    if (!outcome.isSuccess()) return AWSOutcome<S3ObjectInfo>::failure(*outcome.error);
    return {std::nullopt, objectInfo(outcome.value)};
}

AWSOutcome<std::vector<S3Object>>
S3Client::listObjectsV2(const std::string& bucket, const std::string& prefix, const std::string& delimiter) {
    using Outcome = AWSOutcome<std::vector<S3Object>>;
    std::vector<S3Object> objects;
    std::optional<std::string> continuationToken;
    std::set<std::string> tokensFollowed;
    std::size_t bytesListed = 0;
    do {
        auto outcome =
            send({"GET", endpoint_.listingUrl(bucket, prefix, delimiter, continuationToken), {}, {}, {}},
                 emptyPayloadHash());
        if (!outcome.isSuccess()) return Outcome::failure(*outcome.error);
        auto tooLarge = [&] {
            return Outcome::failure(
                serviceError(outcome.value.status, {}, {},
                             "The listing is larger than " + std::to_string(maxListingBytes_) + " bytes."));
        };
        bytesListed += outcome.value.body.size();
        if (bytesListed > maxListingBytes_) return tooLarge();
        // The page's element tree, freed before the next, may take what the listing has left: a few
        // bytes of markup make an element of many.
        Xml::ParseResult answer = Xml::parse(outcome.value.body, kAnswerDepth, maxListingBytes_ - bytesListed);
        if (answer.tooLarge) return tooLarge();
        if (!answer.root) {
            return Outcome::failure(serviceError(outcome.value.status, {}, {},
                                                 "The listing cannot be read: " + answer.error + "."));
        }
        for (const Xml::Element& contents : answer.root->children) {
            if (contents.name != "Contents") continue;
            objects.push_back(
                {childText(contents, "Key"), AWSDates::parseIso8601(childText(contents, "LastModified"))});
            // What the listing holds, too: an element of a few bytes becomes an object of many.
            bytesListed += sizeof(S3Object) + objects.back().key.size();
        }
        if (bytesListed > maxListingBytes_) return tooLarge();
        continuationToken.reset();
        if (childText(*answer.root, "IsTruncated") == "true") {
            continuationToken = childText(*answer.root, "NextContinuationToken");
            auto refuse = [&](const std::string& why) {
                return Outcome::failure(
                    serviceError(outcome.value.status, {}, {}, "The listing " + why + "."));
            };
            if (continuationToken->empty()) return refuse("came without a continuation token");
            if (!tokensFollowed.insert(*continuationToken).second)
                return refuse("repeated a continuation token");
            if (tokensFollowed.size() >= kMaxListingPages)
                return refuse("has more than " + std::to_string(kMaxListingPages) + " pages");
        }
    } while (continuationToken);
    return {std::nullopt, std::move(objects)};
}

AWSOutcome<std::monostate> S3Client::deleteObject(const std::string& bucket, const std::string& key) {
    auto outcome = send({"DELETE", endpoint_.objectUrl(bucket, key), {}, {}, {}}, emptyPayloadHash());
    return {outcome.error, {}};
}
