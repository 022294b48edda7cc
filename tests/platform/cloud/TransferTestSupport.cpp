#include "tests/platform/cloud/TransferTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

FakeIdentityDelegate::FakeIdentityDelegate(std::string identityId, std::string token)
    : identityId_(std::move(identityId)), token_(std::move(token)) {}

FakeIdentityDelegate::~FakeIdentityDelegate() {
    // Joining here keeps answers still under way from outliving the delegate.
    for (auto& thread : threads_)
        thread.join();
}

void FakeIdentityDelegate::setIdentity(std::string identityId, std::string token) {
    std::lock_guard lock(mutex_);
    identityId_ = std::move(identityId);
    token_ = std::move(token);
}

void FakeIdentityDelegate::setAnswersFromOtherThread(bool otherThread) {
    std::lock_guard lock(mutex_);
    otherThread_ = otherThread;
}

int FakeIdentityDelegate::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeIdentityDelegate::refreshIdentityIdAndToken(IdentityCompletion completion) {
    std::unique_lock lock(mutex_);
    requests_ += 1;
    // The identity is copied under the lock, so a later setIdentity cannot change an answer
    // already being given.
    std::string identityId = identityId_, token = token_;
    if (otherThread_) {
        threads_.emplace_back([=] { completion(identityId, token); });
        return;
    }
    // Unlocked first, because the completion may call back into this delegate and the mutex is not
    // recursive.
    lock.unlock();
    completion(identityId, token);
}

std::optional<AwaitedInfo::Values> downloadObject(AWSS3CPPTransferUtility& utility, const std::string& path,
                                                  const std::string& bucket, const std::string& key,
                                                  std::optional<double> date) {
    AwaitedInfo done;
    AwaitedSignal unchanged;
    utility.downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
        path, bucket, key, date, done.callback(), unchanged.callback());
    // After the drain one of the two callbacks must have run, so both can be checked without
    // waiting. Work queued later is not covered.
    drainSyncQueue();
    EXPECT_NE(done.isDone(), unchanged.isDone()) << "exactly one of the two blocks runs";
    if (unchanged.isDone()) return std::nullopt;
    return done.get();
}

AwaitedBool::Values objectExists(AWSS3CPPTransferUtility& utility, const std::string& key,
                                 const std::string& bucket) {
    AwaitedBool done;
    utility.fileExistsBucketCompletion(key, bucket, done.callback());
    return done.get();
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trellune-cloud-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern then holds the real path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void drainSyncQueue() {
    AWSS3CPPTransferUtility::syncQueue().sync([] {});
}
