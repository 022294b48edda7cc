#pragma once

#include "platform/cloud/AWSS3CPPTransferUtilityDelegate.h"
#include "platform/cloud/ClientConfiguration.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CustomIdentityRepository;
class S3Client;

// Codes (domain ZKAWSErrorDomain) of a conditional request that was refused: the object is no
// longer the copy an upload names, so another device wrote first (HTTP 412, or 404 for a copy that
// is gone); the store named the conditional header as one it does not implement (HTTP 501 naming
// it); or a 501 that names no header, which an intermediary may send for reasons of its own.
inline constexpr long kZKAWSAnotherDeviceWroteFirst = 412;
inline constexpr long kZKAWSConditionalRequestsUnsupported = 501;
inline constexpr long kZKAWSAnsweredNotImplemented = 20;

// The road to the cloud object store: six asynchronous object operations, all run one at a time on
// the process-wide sync queue, their completions called on that queue. Parameter errors (code 13)
// come at once on the caller's thread.
//
// A private utility signs with temporary credentials of the identity its delegate supplies, and
// keeps its S3 client while the delegate answers the same identity id and token. A public
// utility uses an unauthenticated identity of its pool.
class AWSS3CPPTransferUtility : public std::enable_shared_from_this<AWSS3CPPTransferUtility> {
  public:
    using Completion = std::function<void(const std::optional<ZKError>& error)>;
    // `info` is none on failure; otherwise a dictionary (see each operation).
    using InfoCompletion = std::function<void(const std::optional<ZKError>& error, const Value& info)>;
    using DateCompletion =
        std::function<void(const std::optional<ZKError>& error, std::optional<double> date)>;
    using BoolCompletion = std::function<void(const std::optional<ZKError>& error, bool result)>;
    using ClientBlock = std::function<void(std::shared_ptr<S3Client> client)>;

    static std::shared_ptr<AWSS3CPPTransferUtility> create(std::string identityPoolId, bool isPublic,
                                                           ClientConfiguration configuration = {});
    ~AWSS3CPPTransferUtility();

    // The main bundle's identifier followed by "-aws-sync-queue".
    static std::string syncQueueLabel();
    // Made on first use; lives as long as the process.
    static SerialQueue& syncQueue();
    static bool inSyncQueue();
    // Runs the block at once on the queue, otherwise submits it there.
    static void performInSyncQueue(std::function<void()> block);

    bool isPublicBucket() const { return isPublicBucket_; }
    const std::string& identityPoolId() const { return identityPoolId_; }
    std::shared_ptr<AWSS3CPPTransferUtilityDelegate> delegate() const;
    void setDelegate(std::weak_ptr<AWSS3CPPTransferUtilityDelegate> delegate);

    void uploadFileBucketKeyCompletion(const std::string& path, const std::string& bucket,
                                       const std::string& key, Completion completion);
    // The upload made conditional as S3Client::putObject's `writeOver` says; answers
    // {"entityTag": the new object's tag, empty when the store sent none}.
    void uploadFileBucketKeyWriteOverCompletion(const std::string& path, const std::string& bucket,
                                                const std::string& key, std::optional<std::string> writeOver,
                                                InfoCompletion completion);
    // Writes the object to `path` and answers {"modificationDate": date, "entityTag": tag}. With a
    // date, or an entity tag, an object unchanged since then calls only `noChangesBlock`, and `path`
    // is left as it was. An object larger than `maxBytes` (0: any size) fails with code 13 before
    // more than that is read, and leaves `path` as it was.
    void downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
        const std::string& path, const std::string& bucket, const std::string& key,
        std::optional<double> date, InfoCompletion completion, std::function<void()> noChangesBlock,
        const std::string& ifNoneMatch = {}, std::size_t maxBytes = 0);
    void fetchModificationDateBucketCompletion(const std::string& key, const std::string& bucket,
                                               DateCompletion completion);
    // {"modificationDate": date, "entityTag": tag}, each only when the store sent it.
    void fetchObjectInfoBucketCompletion(const std::string& key, const std::string& bucket,
                                         InfoCompletion completion);
    // Answers {name: {"md": date}} for every object directly under `prefix`, the name being the
    // key's last "/" component; every page of the listing is read.
    void filesInFolderBucketCompletion(const std::string& prefix, const std::string& bucket,
                                       InfoCompletion completion);
    void deleteFileBucketCompletion(const std::string& key, const std::string& bucket, Completion completion);
    // A missing object is (no error, false).
    void fileExistsBucketCompletion(const std::string& key, const std::string& bucket,
                                    BoolCompletion completion);
    // Drops the client and, for a private utility, builds a new one when the delegate has an
    // identity.
    void refresh();

  private:
    AWSS3CPPTransferUtility(std::string identityPoolId, bool isPublic, ClientConfiguration configuration);

    void getS3Client(ClientBlock block);
    void isS3ClientValid(std::function<void(bool valid)> block);
    // Runs `request` on the queue with a client, or hands `unavailable` error 17.
    void withClient(std::function<void(S3Client& client)> request,
                    std::function<void(const ZKError& error)> unavailable);
    // The delegate's identity, delivered on the queue.
    void askDelegate(std::function<void(const std::string& identityId, const std::string& token)> block);

    const std::string identityPoolId_;
    const bool isPublicBucket_;
    const ClientConfiguration clientConfig_;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<AWSS3CPPTransferUtilityDelegate> delegate_;

    // Used on the queue only.
    std::shared_ptr<S3Client> s3Client_;
    std::shared_ptr<CustomIdentityRepository> identityRepo_;
};
