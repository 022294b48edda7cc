/*
 * Checks how ZKAWSStorage answers public-file operations while no usable public store is
 * configured. Each case wraps one operation as a function of a storage and a completion; run()
 * awaits it and compares the error's code and message. Bad arguments give code 13 with a text per
 * operation, and valid ones give code 15 with one shared text.
 */
#include "tests/sync/account/AccountFixture.h"

#include <fstream>

namespace {

struct PublicCase {
    const char* name;
    std::function<void(ZKAWSStorage&, ZKAWSStorage::Completion)> operation;
    long code;
    std::string message;
};

class PublicStoreTest : public AccountTest {
  protected:
    void SetUp() override {
        makeStorage();
        existing = folder.path() + "/existing";
        // The temporary stream closes at the end of the statement, so the one-byte file is on disk
        // before any test uploads it.
        std::ofstream(existing) << "x";
    }
    void run(const std::vector<PublicCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto error = await([&](auto done) { c.operation(*storage, done); });
            // A missing error leaves run() here and skips its remaining cases, but the calling
            // test goes on.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code);
            EXPECT_EQ(error->message, c.message);
        }
    }
    // Adapts the two-argument completion to the one-argument form of PublicCase, checking on the
    // way that nothing is reported as found. The completion is captured by value, so it stays
    // valid after this function returns.
    static void exists(ZKAWSStorage& storage, const std::string& name, ZKAWSStorage::Completion done) {
        storage.publicFileExistsWithCompletion(name, [done](const std::optional<ZKError>& error, bool found) {
            EXPECT_FALSE(found);
            done(error);
        });
    }

    std::string existing;
};

TEST_F(PublicStoreTest, EveryOperationWithValidArgumentsFindsNoPublicStore) {
    const std::string unset = "Not configured access to the public storage.";
    auto cases = std::vector<PublicCase>{
        {"upload", [&](auto& s, auto done) { s.uploadPublicFileToWithCompletion(existing, "n", done); }, 15,
         unset},
        {"download", [&](auto& s, auto done) { s.downloadPublicFileToWithCompletion("n", existing, done); },
         15, unset},
        {"delete", [](auto& s, auto done) { s.deletePublicFileWithCompletion("n", done); }, 15, unset},
        {"exists", [](auto& s, auto done) { exists(s, "n", done); }, 15, unset},
    };
    run(cases);
    // A pool id alone does not count as configured: the same cases must give the same errors.
    storage->initPublicWithIdentityPoolIdBucket("us-east-1:public", ""); // a pool without a bucket
    run(cases);
}

TEST_F(PublicStoreTest, MissingArgumentsAreNamedPerOperation) {
    // No public store is configured here either, yet the code is 13 and not 15: arguments are
    // checked before the store.
    run({
        {"upload of a missing file",
         [](auto& s, auto done) { s.uploadPublicFileToWithCompletion("/no/such/file", "n", done); }, 13,
         "Invalid public upload operation parameters."},
        {"download without a path",
         [](auto& s, auto done) { s.downloadPublicFileToWithCompletion("n", "", done); }, 13,
         "Invalid public download operation parameters."},
        {"delete without a name", [](auto& s, auto done) { s.deletePublicFileWithCompletion("", done); }, 13,
         "Invalid delete public file operation parameters."},
        {"exists without a name", [](auto& s, auto done) { exists(s, "", done); }, 13,
         "Invalid check public file existence operation parameters."},
    });
}

} // namespace
