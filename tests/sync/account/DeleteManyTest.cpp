/*
 * Checks in which order several names are deleted and what stops the run. The store's handler
 * notes the last path part of every DELETE and fails "b", so the recorded list shows which
 * requests were really sent.
 */
#include "tests/platform/cloud/FakeAwsServer.h"
#include "tests/sync/account/AccountFixture.h"

namespace {

// An object store of our own that fails the deletion of "b".
class DeleteManyTest : public AccountTest {
  protected:
    void SetUp() override {
        objectStore.setS3Handler([this](const httplib::Request& request, httplib::Response& response) {
            if (request.method != "DELETE") return;
            // The server answers on a thread of its own while the test reads the list from
            // another.
            std::lock_guard lock(mutex);
            deleted.push_back(request.path.substr(request.path.rfind('/') + 1));
            if (deleted.back() == "b") {
                response.status = 500;
                response.set_content("<Error><Code>InternalError</Code><Message>Broken</Message></Error>",
                                     "application/xml");
            } else {
                response.status = 204;
            }
        });
        ClientConfiguration cloud;
        cloud.s3Endpoint = cloud.identityEndpoint = objectStore.url();
        service.addAccount(kEmail, MD5Digest(kPassword));
        makeStorage(cloud);
    }

    FakeAwsServer objectStore;
    std::mutex mutex;
    std::vector<std::string> deleted;
};

TEST_F(DeleteManyTest, NamesAreDeletedFromTheLastAndTheFirstFailureStopsTheRun) {
    ASSERT_EQ(codeOf(login()), -1);
    auto error = await([&](auto done) { storage->deleteFilesWithCompletion({"a", "b", "c"}, done); });
    EXPECT_EQ(codeOf(error), 17);
    std::lock_guard lock(mutex);
    // "c" goes first, "b" fails and is not tried again, and "a" is never asked for.
    EXPECT_EQ(deleted, (std::vector<std::string>{"c", "b"}));
}

TEST_F(DeleteManyTest, AnEmptyListIsAParameterError) {
    // Nobody is logged in here, so the list is checked before the login is.
    EXPECT_EQ(codeOf(await([&](auto done) { storage->deleteFilesWithCompletion({}, done); })), 13);
}

} // namespace
