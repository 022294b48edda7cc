/*
 * Runs uploads, downloads, listings and account deletion against moto's S3 server, while the fake
 * account service answers for the accounts. SetUp registers an account named after the running
 * test but does not log in; each test does so itself, as some need the logged-out state. The
 * helpers turn callbacks into return values by running the main loop until one arrives. runBoto
 * fills and counts the bucket without going through the storage, so its results are independent of
 * the code under test.
 */
#include "platform/foundation/Paths.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/platform/cloud/TestPython.h"
#include "tests/sync/account/AccountFixture.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

using Answer = FakeAccountService::Answer;
const char* const kIdentity = "/aws/account/identity.php";

ClientConfiguration motoConfiguration() {
    ClientConfiguration cloud;
    cloud.s3Endpoint = S3ServerEnvironment::url();
    cloud.identityEndpoint = S3ServerEnvironment::url();
    cloud.stallTimeoutSeconds = 5;
    return cloud;
}

std::vector<std::string> temporaryFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::temporary()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Runs Python with boto3 against moto: `script` sees `s3`, `bucket` and the prefix as sys.argv[3].
std::string runBoto(const std::string& script, const std::string& prefix) {
    // With "-c" as sys.argv[0], the URL, bucket and prefix become argv[1] to argv[3]. `script` is
    // appended to the setup lines, so it has to start without indentation.
    ChildProcess python({pythonWithModule("boto3"), "-c",
                         "import boto3, sys\n"
                         "s3 = boto3.client('s3', endpoint_url=sys.argv[1], region_name='us-east-1',"
                         " aws_access_key_id='t', aws_secret_access_key='t')\n"
                         "bucket = sys.argv[2]\n" +
                             script,
                         S3ServerEnvironment::url(), S3ServerEnvironment::bucket, prefix});
    std::string output = python.readAll();
    EXPECT_EQ(python.wait(), 0) << output;
    // For output that is empty or all newlines the search gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    output.erase(output.find_last_not_of("\n") + 1);
    return output;
}

// Each test has an account (and so a folder) of its own in moto's bucket.
class FileOperationsTest : public AccountTest {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so a server that did not
        // start is reported here with its own message.
        ASSERT_EQ(S3ServerEnvironment::failure(), "");
        // Lower-cased because the storage lower-cases the email it logs in with; a mixed-case test
        // name would otherwise register an account that login cannot find.
        email = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "@x.org";
        for (char& c : email)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        service.addAccount(email, MD5Digest(kPassword));
        makeStorage(motoConfiguration());
    }

    std::optional<ZKError> upload(const std::string& data, const std::string& name) {
        return await([&](auto done) { storage->uploadDataAtKeyWithCompletion(data, name, done); });
    }
    // The completion's values, or none when only the no-changes block ran.
    std::optional<CaughtInfo::Values> download(const std::string& name,
                                               std::optional<double> date = std::nullopt) {
        CaughtInfo caught;
        bool unchanged = false;
        storage->downloadDataAtKeyIfChangedAfterDate(name, date, caught.callback(),
                                                     [&] { unchanged = true; });
        EXPECT_TRUE(loop.runUntil([&] { return caught.done() || unchanged; }));
        return caught.values;
    }
    int identityRequests() const {
        auto paths = service.paths();
        return int(std::count(paths.begin(), paths.end(), kIdentity));
    }
    // Sums over all pages, since S3 puts at most 1000 keys in one listing answer.
    std::string objectCount(const std::string& prefix) {
        return runBoto(
            "pages = s3.get_paginator('list_objects_v2').paginate(Bucket=bucket, Prefix=sys.argv[3])\n"
            "print(sum(p.get('KeyCount', 0) for p in pages), end='')\n",
            prefix);
    }

    std::string email;
};

TEST_F(FileOperationsTest, DataGoesUpAndComesBackWithoutLeavingTemporaryFiles) {
    ASSERT_EQ(codeOf(login(email)), -1);
    // The explicit length keeps the bytes after the NUL; without it the blob would end after
    // "blob". The byte 0xff is not valid UTF-8, so treating the data as text would show.
    const std::string blob("blob\0with \xff bytes", 17);
    ASSERT_EQ(codeOf(upload(blob, "pomodoroStorage4")), -1);
    EXPECT_TRUE(temporaryFiles().empty());

    auto downloaded = download("pomodoroStorage4");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(codeOf(std::get<0>(*downloaded)), -1);
    const Value& info = std::get<1>(*downloaded);
    EXPECT_EQ(info["data"], Value(Value::Data(blob.begin(), blob.end())));
    EXPECT_TRUE(info["modificationDate"].isDate());
    EXPECT_TRUE(temporaryFiles().empty());

    // An hour past the object's own date, so only the no-changes block runs and download gives no
    // values.
    EXPECT_EQ(download("pomodoroStorage4", info["modificationDate"].dateValue() + 3600), std::nullopt);
    EXPECT_TRUE(temporaryFiles().empty());

    auto missing = download("pomodoroStorage3");
    ASSERT_TRUE(missing);
    EXPECT_EQ(codeOf(std::get<0>(*missing)), 14);
    EXPECT_TRUE(storage->isLoggedIn());
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(FileOperationsTest, ListingNamesTheAccountsObjects) {
    ASSERT_EQ(codeOf(login(email)), -1);
    ASSERT_EQ(codeOf(upload("1", "one")), -1);
    ASSERT_EQ(codeOf(upload("2", "two")), -1);
    // Both spellings mean the account's own folder, and the names come back relative to it: "one",
    // without the identity in front.
    for (const char* folder : {"", "/"}) {
        CaughtInfo listing;
        storage->filesInFolderWithCompletion(folder, listing.callback());
        ASSERT_TRUE(loop.runUntil([&] { return listing.done(); }));
        const Value& files = std::get<1>(*listing.values);
        EXPECT_EQ(files.dictionary().size(), 2u) << folder;
        EXPECT_TRUE(files["one"]["md"].isDate());
    }
}

TEST_F(FileOperationsTest, ArgumentsAndLoginAreCheckedBeforeAnyTransfer) {
    CaughtError loggedOut;
    storage->uploadDataAtKeyWithCompletion("x", "name", loggedOut.callback());
    EXPECT_FALSE(loggedOut.done()); // never inside the call
    ASSERT_TRUE(loop.runUntil([&] { return loggedOut.done(); }));
    EXPECT_EQ(codeOf(std::get<0>(*loggedOut.values)), 5);
    // Still logged out, yet the code is 13 and not 5: the missing file is noticed before the
    // missing login.
    EXPECT_EQ(
        codeOf(await([&](auto done) { storage->uploadFileToWithCompletion("/no/such/file", "n", done); })),
        13);
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(FileOperationsTest, MissingObjectRightAfterSignUpNeedsNoNewLogin) {
    ZKAWSUserInfo fresh = ZKAWSUserInfo::uiWithEmailPwd("fresh-" + email, kPassword);
    ASSERT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(fresh, true, done); })),
              -1);
    // Lets the work queued by the sign-up finish, so that none of its requests is counted after
    // `before` is taken.
    drainTransferQueue();
    const int before = identityRequests();
    auto missing = download("pomodoroStorage4");
    ASSERT_TRUE(missing);
    EXPECT_EQ(codeOf(std::get<0>(*missing)), 14);
    EXPECT_EQ(identityRequests(), before);
    EXPECT_TRUE(storage->isLoggedIn());
}

struct CheckCase {
    const char* name;
    Answer identityAnswer;
    long code;
    bool loggedIn;
};

// The Part logged out and in again to check the account, so a check that got no answer lost the login.
TEST_F(FileOperationsTest, MissingObjectChecksTheAccountAndOnlyAnUnknownAccountLogsOut) {
    // The first two answers are the service's verdict on the account and end the login. The broken
    // body says nothing about the account, so the login has to survive it.
    const std::vector<CheckCase> cases = {
        {"deleted on another device", Answer::text("Invalid email"), 6, false},
        {"password changed elsewhere", Answer::text("Invalid password"), 7, false},
        {"no answer", Answer::brokenBody(), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs in before the answer is scripted; otherwise the login itself would use it up and
        // the check would get a normal one.
        ASSERT_EQ(codeOf(login(email)), -1);
        service.script(kIdentity, c.identityAnswer);
        auto missing = download("pomodoroStorage4");
        ASSERT_TRUE(missing);
        EXPECT_EQ(codeOf(std::get<0>(*missing)), c.code);
        EXPECT_EQ(storage->isLoggedIn(), c.loggedIn);
        // The last case ends logged in, the others logged out; this brings them to the same state.
        storage->logout();
        drainTransferQueue();
    }
}

// A short write left a truncated blob that was then uploaded as the user's data.
TEST_F(FileOperationsTest, AShortWriteUploadsNothing) {
    ASSERT_EQ(codeOf(login(email)), -1);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error the storage can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The 65536
    // bytes uploaded below cross 4096 partway through the write.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    auto error = upload(std::string(64 * 1024, 'x'), "pomodoroStorage4");
    // Restored before the first assertion: the limit holds for the whole process, and a failed
    // ASSERT would return with it still in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 19);
    EXPECT_EQ(error->message, "Failed to write data to file.");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(codeOf(std::get<0>(*download("pomodoroStorage4"))), 14);
}

TEST_F(FileOperationsTest, DeletingAnAccountWithoutObjectsGoesStraightToTheRegistration) {
    ASSERT_EQ(codeOf(login(email)), -1);
    // Drops the login's requests, so the paths compared below are the deletion's alone.
    service.clearLines();
    EXPECT_EQ(codeOf(await([&](auto done) { storage->deleteAccountWithCompletion(done); })), -1);
    EXPECT_EQ(service.paths(), std::vector<std::string>{"/aws/account/urgr.php"});
    EXPECT_FALSE(storage->isLoggedIn());
    EXPECT_FALSE(storage->accountIsDeleting());
    EXPECT_FALSE(service.hasAccount(email));
}

TEST_F(FileOperationsTest, DeletingAnAccountDeletesEveryPageOfItsObjects) {
    // Pages of ten keys: every page is read and its objects deleted, in seconds.
    ClientConfiguration paged = motoConfiguration();
    paged.listingPageKeys = 10;
    // Replaces the storage from SetUp, which was made with the default page size.
    makeStorage(paged);
    ASSERT_EQ(codeOf(login(email)), -1);
    const std::string folder = storage->currnetCredentials()->identityId + "/";
    // 25 objects at ten a page make pages of 10, 10 and 5, so a deletion that stopped after the
    // first page would leave some behind.
    runBoto("for i in range(25):\n"
            "    s3.put_object(Bucket=bucket, Key=sys.argv[3] + 'object-%d' % i, Body=b'x')\n",
            folder);
    // Proves the objects were there, so that the zero after the deletion means something.
    ASSERT_EQ(objectCount(folder), "25");
    service.clearLines();
    EXPECT_EQ(codeOf(await([&](auto done) { storage->deleteAccountWithCompletion(done); },
                           std::chrono::seconds(300))),
              -1);
    EXPECT_EQ(objectCount(folder), "0");
    EXPECT_EQ(service.paths(), std::vector<std::string>{"/aws/account/urgr.php"});
    EXPECT_FALSE(service.hasAccount(email));
}

} // namespace
