/*
 * Runs the transfer utility against a live S3 and identity server shared by the whole test
 * program. The fixture gives each test its own identity, whose id is also the folder its objects
 * live in, and a fresh utility. Its helpers turn the completion callbacks into return values, so
 * the tests read as plain sequences of upload, download, date, existence and delete. The listing
 * test fills the bucket through S3Client instead, because it also needs keys outside the
 * identity's folder.
 */
#include "platform/cloud/S3Client.h"
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/platform/cloud/TransferTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string kBucket = S3ServerEnvironment::bucket;

// A function rather than a constant: the URL is known only after the server environment has been
// set up, which is later than the initialisation of globals.
ClientConfiguration serverConfiguration() {
    ClientConfiguration configuration;
    configuration.s3Endpoint = S3ServerEnvironment::url();
    configuration.identityEndpoint = S3ServerEnvironment::url();
    configuration.stallTimeoutSeconds = 5;
    return configuration;
}

// Fills the bucket directly, without the identity exchange.
class FixedCredentials : public AWSCredentialsProvider {
  public:
    AWSOutcome<AWSCredentials> GetAWSCredentials() override {
        return {std::nullopt, {"AKID", "secret", {}, 0}};
    }
};

// Each test works in the folder of an identity of its own.
class S3ServerTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test's body from running, so the test reports why the
        // server is missing instead of a string of transfer errors.
        ASSERT_EQ(S3ServerEnvironment::failure(), "");
        // The test's name makes the id unique, as in
        // "us-east-1:AnEmptyObjectDownloadsAsAnEmptyFile", so tests do not see each other's
        // objects in the shared bucket.
        identityId =
            std::string("us-east-1:") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        delegate = std::make_shared<FakeIdentityDelegate>(identityId, "developer-token");
        utility = AWSS3CPPTransferUtility::create("us-east-1:pool", false, serverConfiguration());
        utility->setDelegate(delegate);
    }

    // Runs while the fixture's members still exist, before the utility and the folder are
    // destroyed.
    void TearDown() override { drainSyncQueue(); }

    std::string key(const std::string& name) const { return identityId + "/" + name; }

    std::optional<ZKError> upload(const std::string& path, const std::string& objectKey) {
        AwaitedError done;
        utility->uploadFileBucketKeyCompletion(path, kBucket, objectKey, done.callback());
        return std::get<0>(done.get());
    }

    // The outer optional is empty when the no-changes block was called instead of the completion.
    // A failed download does return values, with the error as the first of them.
    std::optional<AwaitedInfo::Values> download(const std::string& objectKey, const std::string& path,
                                                std::optional<double> date = std::nullopt) {
        return downloadObject(*utility, path, kBucket, objectKey, date);
    }

    AwaitedDate::Values modificationDate(const std::string& objectKey) {
        AwaitedDate done;
        utility->fetchModificationDateBucketCompletion(objectKey, kBucket, done.callback());
        return done.get();
    }

    AwaitedBool::Values exists(const std::string& objectKey) {
        return objectExists(*utility, objectKey, kBucket);
    }

    std::string identityId;
    TemporaryFolder folder;
    std::shared_ptr<FakeIdentityDelegate> delegate;
    std::shared_ptr<AWSS3CPPTransferUtility> utility;
};

const std::tuple<std::optional<ZKError>, bool> kExists{std::nullopt, true};
// A missing object is an ordinary answer here: no error, and false.
const std::tuple<std::optional<ZKError>, bool> kMissing{std::nullopt, false};

TEST_F(S3ServerTransferTest, UploadDownloadAndDeleteAnObjectWhoseKeyNeedsEscaping) {
    // The explicit length keeps what follows the embedded zero byte; built from the plain literal,
    // the string would end after "blob". 25 is the 24 characters written plus the literal's
    // closing zero.
    const std::string contents("blob\0with binary \xff bytes", 25);
    // Space, plus, ampersand and equals sign have meanings of their own in a URL, so a key sent
    // unescaped would name another object.
    const std::string objectKey = key("my file (1)+&=.plist");
    writeFile(folder.file("source"), contents);

    ASSERT_EQ(upload(folder.file("source"), objectKey), std::nullopt);
    EXPECT_EQ(exists(objectKey), kExists);
    auto [dateError, date] = modificationDate(objectKey);
    ASSERT_EQ(dateError, std::nullopt);
    ASSERT_TRUE(date);

    std::string target = folder.file("target");
    auto downloaded = download(objectKey, target);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), std::nullopt);
    EXPECT_EQ(std::get<1>(*downloaded)["modificationDate"], Value::date(*date));
    EXPECT_EQ(readFile(target), contents);

    // The local edit shows whether a download touched the file: it must survive the unchanged case
    // and be overwritten in the changed one.
    writeFile(target, "edited here");
    EXPECT_FALSE(download(objectKey, target, *date))
        << "unchanged since its own date: only the no-changes block";
    EXPECT_EQ(readFile(target), "edited here");
    // One second before the object's date counts as changed, so the contents are fetched again.
    EXPECT_TRUE(download(objectKey, target, *date - 1)) << "changed since an earlier date";
    EXPECT_EQ(readFile(target), contents);
    // The exact listing also shows that the downloads left no extra file beside the target.
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"source", "target"}));

    AwaitedError deleted;
    utility->deleteFileBucketCompletion(objectKey, kBucket, deleted.callback());
    EXPECT_EQ(std::get<0>(deleted.get()), std::nullopt);
    EXPECT_EQ(exists(objectKey), kMissing);
}

TEST_F(S3ServerTransferTest, AMissingObjectHasItsOwnAnswerInEachOperation) {
    std::string target = folder.file("target");
    auto downloaded = download(key("missing"), target);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(
        std::get<0>(*downloaded),
        (ZKError{ZKAWSErrorDomain, 14, "No data exists on the server side at the specified location."}));
    // A failed download must not leave an empty or partial file at the target.
    EXPECT_FALSE(std::filesystem::exists(target));

    auto [dateError, date] = modificationDate(key("missing"));
    ASSERT_TRUE(dateError);
    // The date query reports a missing object with code 17, where the download used 14.
    EXPECT_EQ(dateError->code, 17);
    EXPECT_FALSE(dateError->message.empty());
    EXPECT_FALSE(date);

    EXPECT_EQ(exists(key("missing")), kMissing);
}

TEST_F(S3ServerTransferTest, AnEmptyObjectDownloadsAsAnEmptyFile) {
    writeFile(folder.file("empty"), "");
    ASSERT_EQ(upload(folder.file("empty"), key("empty")), std::nullopt);
    auto downloaded = download(key("empty"), folder.file("target"));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), std::nullopt);
    EXPECT_TRUE(std::get<1>(*downloaded)["modificationDate"].isDate());
    // No body bytes arrive for an empty object, so the file has to be created without any write to
    // prompt it.
    EXPECT_TRUE(std::filesystem::exists(folder.file("target")));
    EXPECT_EQ(readFile(folder.file("target")), "");
}

// Account deletion lists the folder to delete everything in it; a listing that stopped after the
// service's first page of 1000 objects left the rest behind.
TEST_F(S3ServerTransferTest, AListingReadsEveryPageAndOnlyTheFolderItself) {
    writeFile(folder.file("small"), "x");
    S3Client filler(serverConfiguration(), std::make_shared<FixedCredentials>());
    // Pages of ten keys, so a few dozen objects fill several.
    ClientConfiguration paged = serverConfiguration();
    // The folder's 25 numbered objects and the extras need at least three pages of ten.
    paged.listingPageKeys = 10;
    // The configuration is handed over on creation, so the fixture's utility is replaced, and the
    // new one needs the delegate set again.
    utility = AWSS3CPPTransferUtility::create("us-east-1:pool", false, paged);
    utility->setDelegate(delegate);
    const int count = 25;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "object-%04d", i);
        ASSERT_TRUE(filler.putObject(kBucket, key(name), folder.file("small")).isSuccess()) << name;
    }
    // In order: a name with characters that XML escapes, the folder's own marker, an object one
    // level deeper, and an object of another identity.
    for (const std::string& extra :
         {key("a&b <c>.txt"), key(""), key("sub/deeper"), std::string("us-east-1:someone-else/x")})
        ASSERT_TRUE(filler.putObject(kBucket, extra, folder.file("small")).isSuccess()) << extra;

    AwaitedInfo listed;
    // The slash ends the prefix, so a folder whose name merely starts with this id is not matched.
    utility->filesInFolderBucketCompletion(identityId + "/", kBucket, listed.callback());
    auto [error, files] = listed.get();
    ASSERT_EQ(error, std::nullopt);
    const auto& names = files.dictionary();
    // 26 names: the 25 numbered objects and "a&b <c>.txt". The marker, the deeper object and the
    // other identity's object are left out.
    EXPECT_EQ(names.size(), std::size_t(count + 1));
    EXPECT_TRUE(names.contains("object-0000"));
    // In key order this object comes after the marker, "a&b <c>.txt" and 24 numbered ones, so it
    // is 27th and on the third page.
    EXPECT_TRUE(names.contains("object-0024"));
    EXPECT_TRUE(names.contains("a&b <c>.txt"));
    EXPECT_FALSE(names.contains("")) << "a folder marker has no name";
    EXPECT_FALSE(names.contains("deeper")) << "deeper folders are not listed";
    EXPECT_TRUE(names.at("object-0015")["md"].isDate());
    EXPECT_GT(names.at("object-0015")["md"].dateValue(), 0);
}

} // namespace
