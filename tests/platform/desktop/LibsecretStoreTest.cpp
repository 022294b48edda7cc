#include "platform/desktop/LibsecretStore.h"

#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "sync/ZKAWSStorage.h"
#include "tests/support/FakeScheduler.h"

#include <gtest/gtest.h>

// Runs on a private session bus with an unlocked gnome-keyring (secret_service_test.sh).
namespace {

const std::string kService = "org.trellune.test-zkawss";

TEST(LibsecretStoreTest, AnItemIsWrittenReadReplacedAndRemoved) {
    LibsecretStore store;
    const std::string bytes("bplist00\0\xff\x01 binary", 18);
    ASSERT_TRUE(store.write(kService, "Account", bytes));
    EXPECT_EQ(store.fetch(kService, "Account"), bytes);
    EXPECT_EQ(store.fetch(kService, "Other"), std::nullopt);

    ASSERT_TRUE(store.write(kService, "Account", "second"));
    EXPECT_EQ(store.fetch(kService, "Account"), "second");

    EXPECT_TRUE(store.remove(kService, "Account"));
    EXPECT_EQ(store.fetch(kService, "Account"), std::nullopt);
    EXPECT_TRUE(store.remove(kService, "Account")); // a missing item counts as removed
}

TEST(LibsecretStoreTest, AccountCredentialsLiveInTheSecretService) {
    FakeScheduler scheduler;
    ZKAWSConfiguration settings;
    settings.accountHost = "127.0.0.1:9";
    settings.cloud.s3Endpoint = settings.cloud.identityEndpoint = "http://127.0.0.1:9";
    auto secrets = std::make_shared<LibsecretStore>();
    {
        auto storage = ZKAWSStorage::create(settings, secrets);
        ASSERT_TRUE(
            storage->setCurrnetCredentials(ZKAWSCredentials{"a@b.c", "hash", "id", "token", 5.0, "acc"}));
    }
    auto again = ZKAWSStorage::create(settings, secrets); // a new client reads the item afresh
    auto credentials = again->currnetCredentials();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->identityId, "id");
    again->logout();
    EXPECT_EQ(secrets->fetch(again->keychainServiceName(), "Account"), std::nullopt);
    // New credentials start an identity renewal on the transfer queue: let it end before the
    // process does, or it starts TLS while the exit tears TLS down.
    AWSS3CPPTransferUtility::syncQueue().sync([] {});
}

} // namespace
