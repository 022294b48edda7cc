/*
 * Runs uploads, downloads, listings, deletions and lookups on a cloud store and reports each
 * through a completion. A request checks its arguments, then withClient() moves to one serial
 * queue, obtains a client through getS3Client() and runs the blocking-style call there. s3Client_
 * and identityRepo_ are used only on that queue and need no lock; the delegate has its own mutex.
 * Completions run on the queue too, except when arguments are refused at once, on the caller's
 * thread. For a private bucket the delegate supplies identity and token, and the client is rebuilt
 * when they no longer match.
 */
#include "platform/cloud/AWSS3CPPTransferUtility.h"

#include "platform/cloud/CognitoCachingAnonymousCredentialsProvider.h"
#include "platform/cloud/CustomCognitoCredentialsProvider.h"
#include "platform/cloud/CustomIdentityRepository.h"
#include "platform/cloud/S3Client.h"
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKLog.h"

#include <filesystem>
#include <strings.h>

namespace {

ZKError invalidParameters() {
    return makeZKAWSError(13, "Invalid operation parameters.");
}
ZKError noSuchObject() {
    return makeZKAWSError(14, "No data exists on the server side at the specified location.");
}
ZKError unableToConfigure() {
    return makeZKAWSError(17, "Unable to configure S3 client");
}

// Drops the HTTP status and service code, so callers that treat a status specially must test it
// before coming here. The switch has no default, which lets the compiler warn when a new Kind is
// left out.
ZKError errorFor(const AWSError& error) {
    switch (error.kind) {
    case AWSError::Kind::SourceFile:
        return makeZKAWSError(18, "Failed to open file for reading.");
    case AWSError::Kind::TargetFileOpen:
        return makeZKAWSError(18, "Failed to open file for writing.");
    case AWSError::Kind::TargetFileWrite:
        return makeZKAWSError(19, "Failed to write data to file.");
    case AWSError::Kind::BodyTooLarge:
        return makeZKAWSError(13, error.message);
    case AWSError::Kind::Service:
        break;
    }
    return makeZKAWSError(17, error.message);
}

// False when there is no error at all, so after a true answer the caller may dereference the
// error. A file error never counts, whatever its status.
bool isServiceStatus(const std::optional<AWSError>& error, long status) {
    return error && error->kind == AWSError::Kind::Service && error->httpStatus == status;
}

// The error of a conditional request answered 501: whether the store named the condition.
ZKError notImplemented(const AWSError& error) {
    // Header names do not depend on case, hence strcasecmp. When the answer named no header, the
    // empty string matches neither and the general "not implemented" error results.
    for (const char* condition : {"If-Match", "If-None-Match"})
        if (strcasecmp(error.header.c_str(), condition) == 0)
            return makeZKAWSError(kZKAWSConditionalRequestsUnsupported,
                                  "The store cannot make requests conditional.");
    return makeZKAWSError(kZKAWSAnsweredNotImplemented, "The server answered: not implemented.");
}

Value infoOf(const S3ObjectInfo& object) {
    Value::Dictionary info;
    if (object.lastModified) info["modificationDate"] = Value::date(*object.lastModified);
    if (!object.entityTag.empty()) info["entityTag"] = object.entityTag;
    return Value(std::move(info));
}

// "a/b/c.txt" gives "c.txt" and "a/b/" gives an empty name. Without a slash, rfind returns npos,
// and npos + 1 wraps to 0, which keeps the whole key.
std::string lastPathComponent(const std::string& key) {
    return key.substr(key.rfind('/') + 1);
}

} // namespace

// The utility must be owned by a shared_ptr, as it is here: its methods call shared_from_this() so
// that queued blocks keep it alive.
std::shared_ptr<AWSS3CPPTransferUtility> AWSS3CPPTransferUtility::create(std::string identityPoolId,
                                                                         bool isPublic,
                                                                         ClientConfiguration configuration) {
    std::shared_ptr<AWSS3CPPTransferUtility> utility(
        new AWSS3CPPTransferUtility(std::move(identityPoolId), isPublic, std::move(configuration)));
    performInSyncQueue([] { ZKLog::log("AWS::Aws initialized"); });
    return utility;
}

AWSS3CPPTransferUtility::AWSS3CPPTransferUtility(std::string identityPoolId, bool isPublic,
                                                 ClientConfiguration configuration)
    : identityPoolId_(std::move(identityPoolId)), isPublicBucket_(isPublic),
      clientConfig_(std::move(configuration)) {}

AWSS3CPPTransferUtility::~AWSS3CPPTransferUtility() = default;

std::string AWSS3CPPTransferUtility::syncQueueLabel() {
    return Bundle::main().bundleIdentifier() + "-aws-sync-queue";
}

// The queue is looked up once and then shared by all utilities of the process, so a slow request
// of one delays the others.
SerialQueue& AWSS3CPPTransferUtility::syncQueue() {
    static SerialQueue& queue = SerialQueue::forProcess(syncQueueLabel());
    return queue;
}

bool AWSS3CPPTransferUtility::inSyncQueue() {
    return syncQueue().isCurrent();
}

// On the queue the block runs before this returns; elsewhere it runs later. Callers must cope with
// both, and must not count on work they do after the call coming first.
void AWSS3CPPTransferUtility::performInSyncQueue(std::function<void()> block) {
    if (inSyncQueue()) {
        block();
    } else {
        syncQueue().async(std::move(block));
    }
}

// Null once the delegate is gone. The returned pointer keeps it alive while the caller uses it.
std::shared_ptr<AWSS3CPPTransferUtilityDelegate> AWSS3CPPTransferUtility::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void AWSS3CPPTransferUtility::setDelegate(std::weak_ptr<AWSS3CPPTransferUtilityDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

// Without a delegate the block gets two empty strings at once, which callers take as "no
// identity". The delegate may answer on another thread, so its answer is brought back to the queue
// before the block touches shared state. Until it answers, the request waits.
void AWSS3CPPTransferUtility::askDelegate(
    std::function<void(const std::string& identityId, const std::string& token)> block) {
    auto delegate = this->delegate();
    if (!delegate) {
        block({}, {});
        return;
    }
    delegate->refreshIdentityIdAndToken([block](const std::string& identityId, const std::string& token) {
        performInSyncQueue([block, identityId, token] { block(identityId, token); });
    });
}

// Call on the queue only. A public client is valid once it exists; a private one only while the
// delegate's present identity and token match those it was built with, so the answer may come
// later.
void AWSS3CPPTransferUtility::isS3ClientValid(std::function<void(bool valid)> block) {
    if (!s3Client_ || (!isPublicBucket_ && !identityRepo_)) {
        block(false);
    } else if (isPublicBucket_) {
        block(true);
    } else {
        askDelegate(
            [self = shared_from_this(), block](const std::string& identityId, const std::string& token) {
                // identityRepo_ is tested again because refresh() may have cleared it while the
                // delegate was being asked.
                block(!identityId.empty() && !token.empty() && self->identityRepo_ &&
                      self->identityRepo_->Matches(identityId, token));
            });
    }
}

// Hands the block a usable client, or null when there is no pool id or no identity. With a private
// client that has gone stale the delegate is asked twice: once to compare, once for the values to
// build the new one from. With no client yet, it is asked once.
void AWSS3CPPTransferUtility::getS3Client(ClientBlock block) {
    auto self = shared_from_this();
    if (!inSyncQueue()) {
        performInSyncQueue([self, block] { self->getS3Client(block); });
        return;
    }
    isS3ClientValid([self, block](bool valid) {
        // s3Client_ was checked before the delegate was asked, so it is looked at again now.
        if (valid && self->s3Client_) {
            block(self->s3Client_);
            return;
        }
        if (self->isPublicBucket_) {
            if (self->identityPoolId_.empty()) {
                block(nullptr);
                return;
            }
            self->s3Client_ = std::make_shared<S3Client>(
                self->clientConfig_,
                std::make_shared<CognitoCachingAnonymousCredentialsProvider>(
                    self->identityPoolId_, std::make_shared<CognitoIdentityClient>(self->clientConfig_)));
            ZKLog::log("AWS::Created new S3Client for public bucket");
            block(self->s3Client_);
            return;
        }
        self->askDelegate([self, block](const std::string& identityId, const std::string& token) {
            if (identityId.empty() || token.empty()) {
                block(nullptr);
                return;
            }
            // The repository comes first because the client's credentials provider is built on it.
            // Both are replaced together, so the next comparison is against the identity this
            // client really uses.
            self->identityRepo_ = std::make_shared<CustomIdentityRepository>(identityId, token);
            self->s3Client_ = std::make_shared<S3Client>(
                self->clientConfig_,
                std::make_shared<CustomCognitoCredentialsProvider>(
                    self->identityRepo_, std::make_shared<CognitoIdentityClient>(self->clientConfig_)));
            ZKLog::log("AWS::Created new S3Client for private bucket");
            block(self->s3Client_);
        });
    });
}

void AWSS3CPPTransferUtility::withClient(std::function<void(S3Client& client)> request,
                                         std::function<void(const ZKError& error)> unavailable) {
    // The pointer is taken by value so that the client outlives the request: a completion that
    // calls refresh() runs it inline on the queue and clears s3Client_ while the request is still
    // using the client.
    getS3Client([request, unavailable](std::shared_ptr<S3Client> client) {
        if (client) {
            request(*client);
        } else {
            unavailable(unableToConfigure());
        }
    });
}

void AWSS3CPPTransferUtility::uploadFileBucketKeyCompletion(const std::string& path,
                                                            const std::string& bucket, const std::string& key,
                                                            Completion completion) {
    // Needed before wrapping: the lambda below is never empty, so the check in the called method
    // would pass and the missing completion would be called, which throws.
    if (!completion) return;
    uploadFileBucketKeyWriteOverCompletion(
        path, bucket, key, std::nullopt,
        [completion](const std::optional<ZKError>& error, const Value&) { completion(error); });
}

void AWSS3CPPTransferUtility::uploadFileBucketKeyWriteOverCompletion(const std::string& path,
                                                                     const std::string& bucket,
                                                                     const std::string& key,
                                                                     std::optional<std::string> writeOver,
                                                                     InfoCompletion completion) {
    if (!completion) return;
    std::error_code unreadable;
    // With the error_code overload a path that cannot be examined counts as missing instead of
    // throwing.
    if (path.empty() || !std::filesystem::exists(path, unreadable) || bucket.empty() || key.empty()) {
        completion(invalidParameters(), Value());
        return;
    }
    if (!inSyncQueue()) { // checked again on the queue: the file may be gone by then
        performInSyncQueue([self = shared_from_this(), path, bucket, key, writeOver, completion] {
            self->uploadFileBucketKeyWriteOverCompletion(path, bucket, key, writeOver, completion);
        });
        return;
    }
    withClient(
        [=](S3Client& client) {
            // 412 means the condition failed. A 404 means the same when writeOver names a copy,
            // since that copy is no longer there. An empty writeOver does not count for the 404,
            // but does for the 501. On success the info holds no modification date, only the
            // entity tag if there is one.
            auto outcome = client.putObject(bucket, key, path, writeOver);
            const bool named = writeOver && !writeOver->empty();
            // A bucket that is gone is no copy another device replaced.
            const bool copyGone =
                named && isServiceStatus(outcome.error, 404) && outcome.error->code != "NoSuchBucket";
            if (isServiceStatus(outcome.error, 412) || copyGone)
                completion(makeZKAWSError(kZKAWSAnotherDeviceWroteFirst, "Another device wrote first."),
                           Value());
            else if (writeOver && isServiceStatus(outcome.error, 501))
                completion(notImplemented(*outcome.error), Value());
            else if (outcome.error)
                completion(errorFor(*outcome.error), Value());
            else
                completion(std::nullopt, infoOf({std::nullopt, outcome.value}));
        },
        [completion](const ZKError& error) { completion(error, Value()); });
}

void AWSS3CPPTransferUtility::downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
    const std::string& path, const std::string& bucket, const std::string& key, std::optional<double> date,
    InfoCompletion completion, std::function<void()> noChangesBlock, const std::string& ifNoneMatch,
    std::size_t maxBytes) {
    if (!completion) return;
    // noChangesBlock is required even for an unconditional download. Later, an unchanged file
    // calls it instead of the completion, never both.
    if (path.empty() || bucket.empty() || key.empty() || !noChangesBlock) {
        completion(invalidParameters(), Value());
        return;
    }
    // The capture copies the strings, since the request may run after the caller's own are gone.
    withClient(
        [=](S3Client& client) {
            auto outcome = client.getObject(bucket, key, date, path, ifNoneMatch, maxBytes);
            if ((date || !ifNoneMatch.empty()) &&
                isServiceStatus(outcome.error, 304)) { // never for a plain GET
                // The key's folder is the account's identity id, a secret.
                ZKLog::log("AWS::The file \"%s\" wasn't changed on the server side, so downloading canceled.",
                           lastPathComponent(key).c_str());
                noChangesBlock();
            } else if (!ifNoneMatch.empty() && isServiceStatus(outcome.error, 501)) {
                // Only the entity tag condition gets this answer; a 501 to a request with just a
                // date falls through to errorFor().
                completion(notImplemented(*outcome.error), Value());
            } else if (isServiceStatus(outcome.error, 404)) {
                completion(noSuchObject(), Value());
            } else if (outcome.error) {
                completion(errorFor(*outcome.error), Value());
            } else {
                completion(std::nullopt, infoOf(outcome.value));
            }
        },
        [completion](const ZKError& error) { completion(error, Value()); });
}

// Takes the key before the bucket, unlike the upload and download methods. Both are strings, so
// the compiler will not notice a swap.
void AWSS3CPPTransferUtility::fetchModificationDateBucketCompletion(const std::string& key,
                                                                    const std::string& bucket,
                                                                    DateCompletion completion) {
    if (!completion) return;
    fetchObjectInfoBucketCompletion(
        key, bucket, [completion](const std::optional<ZKError>& error, const Value& info) {
            // The date is none on failure, but also on success when the answer carried no usable
            // one, so a missing date alone is no sign of an error.
            const Value& date = info["modificationDate"];
            completion(error, date.isDate() ? std::optional(date.dateValue()) : std::nullopt);
        });
}

void AWSS3CPPTransferUtility::fetchObjectInfoBucketCompletion(const std::string& key,
                                                              const std::string& bucket,
                                                              InfoCompletion completion) {
    if (!completion) return;
    if (bucket.empty() || key.empty()) {
        completion(invalidParameters(), Value());
        return;
    }
    withClient(
        [=](S3Client& client) {
            // A missing object is not singled out here and arrives as the general service error;
            // fileExistsBucketCompletion() tells it apart.
            auto outcome = client.headObject(bucket, key);
            if (outcome.error) {
                completion(errorFor(*outcome.error), Value());
            } else {
                completion(std::nullopt, infoOf(outcome.value));
            }
        },
        [completion](const ZKError& error) { completion(error, Value()); });
}

void AWSS3CPPTransferUtility::filesInFolderBucketCompletion(const std::string& prefix,
                                                            const std::string& bucket,
                                                            InfoCompletion completion) {
    if (!completion) return;
    if (bucket.empty() || prefix.empty()) {
        completion(invalidParameters(), Value());
        return;
    }
    withClient(
        [=](S3Client& client) {
            // The "/" delimiter keeps the listing to one level: for "docs/", "docs/a.txt" is
            // listed and "docs/old/b.txt" is not. A listing without objects gives an empty
            // dictionary, not an error.
            auto outcome = client.listObjectsV2(bucket, prefix, "/");
            if (outcome.error) {
                completion(errorFor(*outcome.error), Value());
                return;
            }
            Value::Dictionary files;
            for (const S3Object& object : outcome.value) {
                std::string name = lastPathComponent(object.key);
                // A key equal to the folder itself, such as "docs/", has no file name.
                if (name.empty()) continue;
                Value::Dictionary info; // without "md" when the service's date cannot be read
                if (object.lastModified) info["md"] = Value::date(*object.lastModified);
                files[name] = std::move(info);
            }
            completion(std::nullopt, Value(std::move(files)));
        },
        [completion](const ZKError& error) { completion(error, Value()); });
}

void AWSS3CPPTransferUtility::deleteFileBucketCompletion(const std::string& key, const std::string& bucket,
                                                         Completion completion) {
    if (!completion) return;
    if (bucket.empty() || key.empty()) {
        completion(invalidParameters());
        return;
    }
    // The completion also serves as the handler for a missing client, because the error converts
    // to the optional it takes.
    withClient(
        [=](S3Client& client) {
            auto outcome = client.deleteObject(bucket, key);
            completion(outcome.error ? std::optional(errorFor(*outcome.error)) : std::nullopt);
        },
        completion);
}

void AWSS3CPPTransferUtility::fileExistsBucketCompletion(const std::string& key, const std::string& bucket,
                                                         BoolCompletion completion) {
    if (!completion) return;
    if (bucket.empty() || key.empty()) {
        completion(invalidParameters(), false);
        return;
    }
    withClient(
        [=](S3Client& client) {
            // Here a 404 is an answer, not a failure. Other errors also pass false, so callers
            // must look at the error before they trust the flag.
            auto outcome = client.headObject(bucket, key);
            if (isServiceStatus(outcome.error, 404)) {
                completion(std::nullopt, false);
            } else if (outcome.error) {
                completion(errorFor(*outcome.error), false);
            } else {
                completion(std::nullopt, true);
            }
        },
        [completion](const ZKError& error) { completion(error, false); });
}

// Drops the private client and its identity, then builds new ones at once so that the next request
// need not wait for that. A public client depends on no identity and stays. Off the queue,
// requests queued earlier still start with the old client.
void AWSS3CPPTransferUtility::refresh() {
    if (isPublicBucket_) return;
    performInSyncQueue([self = shared_from_this()] {
        self->s3Client_.reset();
        self->identityRepo_.reset();
        // The result is ignored: if no client can be made, s3Client_ stays empty and the next
        // request tries again.
        self->getS3Client([](std::shared_ptr<S3Client>) {});
    });
}
