#pragma once

#include "sync/ZKAWSStorage.h"
#include "tests/peers/FakeAccountService.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/InMemorySecretStore.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/util/FakeReachability.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

// Virtual time whose main-thread queue can be waited on: work posted from other threads wakes it.
class MainLoop : public FakeScheduler {
  public:
    using FakeScheduler::FakeScheduler;
    void post(Task task) override;
    // Runs main-thread work until `done` holds; false when it did not within the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30));

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t posts_ = 0;
};

// One completion's values, and the thread it ran on.
template <typename... Args> struct Caught {
    using Values = std::tuple<std::decay_t<Args>...>;
    std::optional<Values> values;
    std::thread::id thread;
    int calls = 0;

    std::function<void(Args...)> callback() {
        return [this](Args... args) {
            values.emplace(args...);
            thread = std::this_thread::get_id();
            ++calls;
        };
    }
    bool done() const { return values.has_value(); }
};
using CaughtError = Caught<const std::optional<ZKError>&>;
using CaughtInfo = Caught<const std::optional<ZKError>&, const Value&>;

// Settings of a client of the fake account service (trusting the authority in `authorityFile`), with
// fixed pool, provider, product and bucket and no object store.
ZKAWSConfiguration accountSettings(const FakeAccountService& service, const std::string& authorityFile);

// The error's code, or -1 for none: compact in tables and failure messages.
long codeOf(const std::optional<ZKError>& error);

// A client against a fake account service on 127.0.0.1 (test authority, its own tokens), with an
// in-memory secret store, virtual time, a pinned calendar and a reachable internet. The object store
// is `cloud` (none by default: nothing there answers).
class AccountTest : public ::testing::Test {
  protected:
    static constexpr const char* kEmail = "user@example.com";
    static constexpr const char* kPassword = "secret password";

    AccountTest();
    ~AccountTest() override;

    ZKAWSConfiguration configuration(const FakeAccountService& service) const;
    // Makes the client (again) on the same secret store.
    std::shared_ptr<ZKAWSStorage> makeStorage(ClientConfiguration cloud = {}, long timeoutSeconds = 5);
    // Runs one operation to its completion on the main loop.
    std::optional<ZKError> await(const std::function<void(ZKAWSStorage::Completion)>& operation,
                                 std::chrono::seconds limit = std::chrono::seconds(30));
    std::optional<ZKError> login(const std::string& email = kEmail, const std::string& password = kPassword);
    // Waits until everything queued on the transfer queue so far has run.
    void drainTransferQueue();

    TemporaryFolder folder;
    MainLoop loop;
    PinnedCalendar calendar{"Europe/Berlin", std::nullopt, "en_US"};
    FakeReachability reachability;
    TestCertificateAuthority authority;
    std::string authorityFile;
    FakeAccountService service{authority};
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<ZKAWSStorage> storage;
};
