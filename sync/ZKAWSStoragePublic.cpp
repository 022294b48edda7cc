/*
 * Uploads, downloads, deletes and looks up objects in a public bucket. Each operation checks its
 * arguments, takes a snapshot of the transfer utility and bucket from publicStore, then starts a
 * request whose callback logs the outcome and hands the result to the caller. Refusals and results
 * alike go through deliver, so a completion runs later on the main thread. Without a utility and a
 * non-empty bucket, which initPublicWithIdentityPoolIdBucket supplies, a valid request ends with
 * error 15.
 */
#include "platform/foundation/ZKLog.h"
#include "sync/ZKAWSStorage.h"
#include "sync/ZKAWSStorage_p.h"

#include <filesystem>

namespace {

using Error = std::optional<ZKError>;

// "a.png" becomes the key "public/a.png". All four operations build their keys here, so a new
// prefix would no longer reach objects stored under this one.
std::string publicKey(const std::string& name) {
    return "public/" + name;
}

ZKError notConfigured() {
    return accountError(15);
}

// The outcome's log line: `success` or `failure` (with the error) formatted with the name.
void logOutcome(const Error& error, const char* success, const char* failure, const std::string& name) {
    if (error)
        ZKLog::log(failure, name.c_str(), error->message.c_str());
    else
        ZKLog::log(success, name.c_str());
}

} // namespace

void ZKAWSStorage::initPublicWithIdentityPoolIdBucket(std::string publicIdentityPoolId,
                                                      std::string publicBucket) {
    std::lock_guard lock(mutex_);
    publicIdentityPoolId_ = std::move(publicIdentityPoolId);
    publicBucket_ = std::move(publicBucket);
    // An existing utility is kept, so a later call changes the bucket for new requests without
    // creating a second utility.
    if (!publicTransferUtility_)
        publicTransferUtility_ =
            AWSS3CPPTransferUtility::create(publicIdentityPoolId_, true, configuration_.cloud);
}

std::optional<std::pair<std::shared_ptr<AWSS3CPPTransferUtility>, std::string>>
ZKAWSStorage::publicStore() const {
    std::lock_guard lock(mutex_);
    if (!publicTransferUtility_ || publicBucket_.empty()) return std::nullopt;
    // Copies made under the lock let the caller start a transfer without holding it, and the
    // shared pointer keeps the utility alive meanwhile.
    return std::pair(publicTransferUtility_, publicBucket_);
}

void ZKAWSStorage::uploadPublicFileToWithCompletion(const std::string& path, const std::string& name,
                                                    Completion completion) {
    // With an error code, exists returns false on a failed check instead of throwing, so such a
    // path is refused like a missing file.
    std::error_code unreadable;
    if (path.empty() || !std::filesystem::exists(path, unreadable) || name.empty())
        return deliver(completion, Error(makeZKAWSError(13, "Invalid public upload operation parameters.")));
    auto store = publicStore();
    if (!store) return deliver(completion, Error(notConfigured()));
    ZKLog::log("AWS::Begin public file uploading: %s", name.c_str());
    // Public uploads are signed with the account's identity, into the public bucket.
    privateTransferUtility_->uploadFileBucketKeyCompletion(
        path, store->second, publicKey(name), [name, completion](const Error& error) {
            logOutcome(error, "AWS::The public file \"%s\" uploaded successfully.",
                       "AWS::Failed public file \"%s\" uploading: %s", name);
            deliver(completion, error);
        });
}

void ZKAWSStorage::downloadPublicFileToWithCompletion(const std::string& name, const std::string& path,
                                                      Completion completion) {
    if (path.empty() || name.empty())
        return deliver(completion,
                       Error(makeZKAWSError(13, "Invalid public download operation parameters.")));
    auto store = publicStore();
    if (!store) return deliver(completion, Error(notConfigured()));
    ZKLog::log("AWS::Begin public file downloading: %s", name.c_str());
    // The last block delivers error 14, so the caller still gets an answer when the transfer
    // reports no changes.
    store->first->downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
        path, store->second, publicKey(name), std::nullopt,
        [name, completion](const Error& error, const Value&) {
            logOutcome(error, "AWS::The public file \"%s\" downloaded successfully.",
                       "AWS::Failed public file \"%s\" downloading: %s", name);
            deliver(completion, error);
        },
        [completion] { deliver(completion, Error(accountError(14))); });
}

void ZKAWSStorage::deletePublicFileWithCompletion(const std::string& name, Completion completion) {
    if (name.empty())
        return deliver(completion,
                       Error(makeZKAWSError(13, "Invalid delete public file operation parameters.")));
    auto store = publicStore();
    if (!store) return deliver(completion, Error(notConfigured()));
    ZKLog::log("AWS::Begin public file deleting: %s", name.c_str());
    // The key comes before the bucket here, while upload and download take the bucket first. Both
    // are strings, so swapped arguments would still compile.
    store->first->deleteFileBucketCompletion(
        publicKey(name), store->second, [name, completion](const Error& error) {
            logOutcome(error, "AWS::The public file \"%s\" deleted successfully.",
                       "AWS::Failed to delete public file \"%s\": %s", name);
            deliver(completion, error);
        });
}

void ZKAWSStorage::publicFileExistsWithCompletion(const std::string& name, BoolCompletion completion) {
    // Unlike in the other operations, a null completion ends this one: the answer is its only
    // product, and deliver ignores an empty function.
    if (!completion || name.empty())
        return deliver(completion,
                       Error(makeZKAWSError(13, "Invalid check public file existence operation parameters.")),
                       false);
    auto store = publicStore();
    if (!store) return deliver(completion, Error(notConfigured()), false);
    ZKLog::log("AWS::Begin public file existance checking: %s", name.c_str());
    store->first->fileExistsBucketCompletion(
        publicKey(name), store->second, [name, completion](const Error& error, bool exists) {
            // Absence is told by `exists` being false with no error. After an error `exists` is
            // passed on as received, so callers check the error first.
            if (error)
                ZKLog::log("AWS::Failed to check public file existence \"%s\": %s", name.c_str(),
                           error->message.c_str());
            else
                ZKLog::log(exists ? "AWS::The public file \"%s\" exists"
                                  : "AWS::The public file \"%s\" doesn't exists",
                           name.c_str());
            deliver(completion, error, exists);
        });
}
