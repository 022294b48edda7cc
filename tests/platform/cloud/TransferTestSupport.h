#pragma once

#include "platform/cloud/AWSS3CPPTransferUtility.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Catches one completion, which may come on another thread: its values, its thread, and whether
// it ran on the sync queue.
template <typename... Args> class Awaited {
  public:
    using Values = std::tuple<std::decay_t<Args>...>;

    std::function<void(Args...)> callback() {
        return [state = state_](Args... args) {
            std::lock_guard lock(state->mutex);
            state->calls += 1;
            state->values.emplace(args...);
            state->thread = std::this_thread::get_id();
            state->onSyncQueue = AWSS3CPPTransferUtility::inSyncQueue();
            state->arrived.notify_all();
        };
    }

    // Waits for the call; a call that never comes fails the test.
    Values get(std::chrono::seconds limit = std::chrono::seconds(30)) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->arrived.wait_for(lock, limit, [&] { return state_->values.has_value(); }))
            throw std::runtime_error("the completion was not called");
        return *state_->values;
    }
    bool isDone() const {
        std::lock_guard lock(state_->mutex);
        return state_->values.has_value();
    }
    int calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }
    std::thread::id thread() const {
        std::lock_guard lock(state_->mutex);
        return state_->thread;
    }
    bool ranOnSyncQueue() const {
        std::lock_guard lock(state_->mutex);
        return state_->onSyncQueue;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<Values> values;
        int calls = 0;
        std::thread::id thread;
        bool onSyncQueue = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

using AwaitedError = Awaited<const std::optional<ZKError>&>;
using AwaitedInfo = Awaited<const std::optional<ZKError>&, const Value&>;
using AwaitedDate = Awaited<const std::optional<ZKError>&, std::optional<double>>;
using AwaitedBool = Awaited<const std::optional<ZKError>&, bool>;
using AwaitedSignal = Awaited<>;

// The account client's part: hands out the identity it is given, counting the requests.
class FakeIdentityDelegate : public AWSS3CPPTransferUtilityDelegate {
  public:
    FakeIdentityDelegate(std::string identityId, std::string token);
    ~FakeIdentityDelegate() override;

    void setIdentity(std::string identityId, std::string token);
    // Answers on a thread of its own instead of at once.
    void setAnswersFromOtherThread(bool otherThread);
    int requests() const;

    void refreshIdentityIdAndToken(IdentityCompletion completion) override;

  private:
    mutable std::mutex mutex_;
    std::string identityId_;
    std::string token_;
    bool otherThread_ = false;
    int requests_ = 0;
    std::vector<std::thread> threads_;
};

// Runs a download to its end: the completion's values, or none when only the no-changes block ran.
std::optional<AwaitedInfo::Values> downloadObject(AWSS3CPPTransferUtility& utility, const std::string& path,
                                                  const std::string& bucket, const std::string& key,
                                                  std::optional<double> date = std::nullopt);
AwaitedBool::Values objectExists(AWSS3CPPTransferUtility& utility, const std::string& key,
                                 const std::string& bucket);

// A private folder removed with everything in it.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::string& path);
// Waits until everything queued so far on the sync queue has run.
void drainSyncQueue();
