/*
 * Runs an account client against a fake service and brings its asynchronous work to an end at
 * known points. Work goes through two queues: the transfer queue, which drainTransferQueue waits
 * out, and the main loop, whose tasks run on the test's thread inside runUntil or runPending.
 * await ties an operation to that loop and hands back its error. makeStorage must have built a
 * client before login is called.
 */
#include "tests/sync/account/AccountFixture.h"

#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "tests/support/TemporaryFolder.h"

#include <future>

namespace {

// Every Paths folder of this test program lies in one private folder.
class AccountHomeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { home_ = std::make_unique<TemporaryHome>(); }
    void TearDown() override { home_.reset(); }

  private:
    std::unique_ptr<TemporaryHome> home_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new AccountHomeEnvironment);

} // namespace

void MainLoop::post(Task task) {
    // Queue first, then count: a waiter that sees the new count must find the task already there.
    FakeScheduler::post(std::move(task));
    std::lock_guard lock(mutex_);
    ++posts_;
    posted_.notify_all();
}

bool MainLoop::runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(mutex_);
            // Read before the pending work runs, so a post that arrives between here and the wait
            // makes the counts differ and the wait ends at once.
            seen = posts_;
        }
        runPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        // The condition is checked again only after a post, or one last time at the deadline. That
        // last check holds mutex_, so `done` must not post.
        if (!posted_.wait_until(lock, deadline, [&] { return posts_ != seen; })) return done();
    }
}

long codeOf(const std::optional<ZKError>& error) {
    return error ? error->code : -1;
}

AccountTest::AccountTest() : authorityFile(folder.path() + "/authority.pem") {
    authority.writePem(authorityFile);
}

AccountTest::~AccountTest() {
    // Queued work ends while the client still exists, the second drain covers what its release may
    // queue, and tasks left on the loop run before the members go.
    drainTransferQueue();
    storage.reset();
    drainTransferQueue();
    loop.runPending();
}

ZKAWSConfiguration accountSettings(const FakeAccountService& service, const std::string& authorityFile) {
    ZKAWSConfiguration settings;
    settings.accountHost = service.host();
    settings.accountToken = service.tokens().account;
    settings.changePasswordToken = service.tokens().changePassword;
    settings.deleteAccountToken = service.tokens().deleteAccount;
    settings.productID = "product.id";
    settings.identityPoolId = "us-east-1:pool";
    settings.providerName = "login.provider";
    settings.bucket = "trellune-test";
    settings.caFile = authorityFile;
    return settings;
}

ZKAWSConfiguration AccountTest::configuration(const FakeAccountService& peer) const {
    return accountSettings(peer, authorityFile);
}

std::shared_ptr<ZKAWSStorage> AccountTest::makeStorage(ClientConfiguration cloud, long timeoutSeconds) {
    if (storage) {
        drainTransferQueue();
        storage.reset();
    }
    ZKAWSConfiguration settings = configuration(service);
    // An empty s3Endpoint replaces both endpoints, even an identityEndpoint the caller has set.
    if (cloud.s3Endpoint.empty()) {
        // Nothing answers there: no test reaches a real object store.
        cloud.s3Endpoint = "http://127.0.0.1:9";
        cloud.identityEndpoint = "http://127.0.0.1:9";
    }
    settings.cloud = cloud;
    settings.requestTimeoutSeconds = timeoutSeconds;
    storage = ZKAWSStorage::create(settings, secrets);
    drainTransferQueue();
    return storage;
}

std::optional<ZKError> AccountTest::await(const std::function<void(ZKAWSStorage::Completion)>& operation,
                                          std::chrono::seconds limit) {
    CaughtError caught;
    operation(caught.callback());
    EXPECT_TRUE(loop.runUntil([&] { return caught.done(); }, limit)) << "the completion was not called";
    EXPECT_EQ(caught.calls, 1);
    // A missing completion must not pass for success, which is an empty optional, so it yields an
    // error with a code of its own.
    return caught.done() ? std::get<0>(*caught.values) : std::optional(ZKError{"test", -99, "no completion"});
}

std::optional<ZKError> AccountTest::login(const std::string& email, const std::string& password) {
    return await(
        [&](auto done) { storage->loginWithUserInfo(ZKAWSUserInfo::uiWithEmailPwd(email, password), done); });
}

void AccountTest::drainTransferQueue() {
    // Twice: work on the queue may queue more (a refresh queued by a logout).
    for (int round = 0; round < 2; ++round) {
        std::promise<void> drained;
        AWSS3CPPTransferUtility::syncQueue().async([&drained] { drained.set_value(); });
        drained.get_future().wait();
    }
}
