/*
 * Drives the transfer utility against a fake server that plays both the object store and the
 * identity service. A test typically prepares the server's answer, the identity or the clock,
 * starts an operation, and then checks the completion's values along with the requests the server
 * recorded. Operations run on one sync queue shared by all utilities, so several tests queue a
 * second operation behind a failing one to show that the queue was released. The fixture drains
 * that queue and resets the shared clock and log sink after each test.
 */
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ZKLog.h"
#include "tests/platform/cloud/FakeAwsServer.h"
#include "tests/platform/cloud/TestCertificate.h"
#include "tests/platform/cloud/TransferTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr char kBucket[] = "trellune-data";
constexpr char kIdentityId[] = "us-east-1:0a1b2c3d-1111-2222-3333-444455556666";
// The key starts with the identity id and a slash, which is also the prefix the listing tests use.
const std::string kKey = std::string(kIdentityId) + "/pomodoroStorage4";

// The code and message go in unescaped, so callers must pass text without XML markup.
std::string s3ErrorXml(const std::string& code, const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" + message +
           "</Message><RequestId>4442587FB7D0A2F9</RequestId></Error>";
}

// Comparing with this checks domain, code and message together. The tests expect 13 for bad
// parameters, 17 for client setup and service failures, 18 when a file cannot be opened and 19
// when a body cannot be written in full.
ZKError awsError(long code, const std::string& message) {
    return ZKError{ZKAWSErrorDomain, code, message};
}

class TransferUtilityTest : public ::testing::Test {
  protected:
    void SetUp() override { utility = makeUtility(configuration(server)); }

    // The drain comes first so that queued work is finished before the clock and the sink change
    // under it. Both are process-wide and would otherwise carry over into the next test.
    void TearDown() override {
        drainSyncQueue();
        Clock::setFixedNow(std::nullopt);
        ZKLog::setSink(nullptr);
    }

    static ClientConfiguration configuration(const FakeAwsServer& target) {
        ClientConfiguration configuration;
        // One server answers for both services, so its records show identity exchanges as well as
        // store requests.
        configuration.s3Endpoint = target.url();
        configuration.identityEndpoint = target.url();
        // A short limit lets the stalled-server test end in seconds.
        configuration.stallTimeoutSeconds = 1;
        return configuration;
    }

    // Utilities made here share the fixture's delegate, so a test that swaps in another
    // configuration can still change the identity through it. The false asks for a private
    // utility; the public one is created directly in its own test.
    std::shared_ptr<AWSS3CPPTransferUtility> makeUtility(const ClientConfiguration& configuration) {
        auto made = AWSS3CPPTransferUtility::create("us-east-1:pool", false, configuration);
        made->setDelegate(delegate);
        return made;
    }

    AwaitedBool::Values exists(const std::string& key) { return objectExists(*utility, key, kBucket); }

    std::optional<AwaitedInfo::Values> download(const std::string& path,
                                                std::optional<double> date = std::nullopt) {
        return downloadObject(*utility, path, kBucket, kKey, date);
    }

    // Returns one entry for each request that carries an Authorization header, in the order the
    // server recorded them. The session token in it tells which set of credentials signed the
    // request.
    std::vector<std::string> sessionTokensSent() const {
        std::vector<std::string> tokens;
        for (const auto& request : server.requests()) {
            if (!request.header("Authorization").empty())
                tokens.push_back(request.header("X-Amz-Security-Token"));
        }
        return tokens;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the utility before the
    // delegate, the folder and the server that it uses.
    FakeAwsServer server;
    TemporaryFolder folder;
    std::shared_ptr<FakeIdentityDelegate> delegate =
        std::make_shared<FakeIdentityDelegate>(kIdentityId, "token-1");
    std::shared_ptr<AWSS3CPPTransferUtility> utility;
};

// Each case spoils one argument and keeps the others valid, so the error can come only from the
// check of that argument. The test looks at isDone straight after the call instead of waiting,
// which demands that the completion has already run on the calling thread.
TEST_F(TransferUtilityTest, ParameterErrorsArriveAtOnceOnTheCallersThread) {
    std::string file = folder.file("upload");
    writeFile(file, "data");
    using Done = std::function<void(const std::optional<ZKError>&)>;
    struct Case {
        const char* name;
        std::function<void(const Done&)> call;
    };
    auto noChanges = [] {};
    // Adapts a completion with an extra value to one that takes just the error, so that operations
    // with different signatures fit into the same table.
    auto info = [](const Done& done) {
        return [done](const std::optional<ZKError>& e, const Value&) { done(e); };
    };
    const std::vector<Case> cases = {
        {"upload without path",
         [&](const Done& d) { utility->uploadFileBucketKeyCompletion("", kBucket, kKey, d); }},
        {"upload of a missing file",
         [&](const Done& d) {
             utility->uploadFileBucketKeyCompletion(folder.file("missing"), kBucket, kKey, d);
         }},
        {"upload without bucket",
         [&](const Done& d) { utility->uploadFileBucketKeyCompletion(file, "", kKey, d); }},
        {"upload without key",
         [&](const Done& d) { utility->uploadFileBucketKeyCompletion(file, kBucket, "", d); }},
        {"download without path",
         [&](const Done& d) {
             utility->downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
                 "", kBucket, kKey, {}, info(d), noChanges);
         }},
        {"download without key",
         [&](const Done& d) {
             utility->downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
                 file, kBucket, "", {}, info(d), noChanges);
         }},
        {"download without no-changes block",
         [&](const Done& d) {
             utility->downloadToPathBucketKeyIfChangedAfterDateWithCompletionNoChangesBlock(
                 file, kBucket, kKey, {}, info(d), nullptr);
         }},
        {"date without bucket",
         [&](const Done& d) {
             utility->fetchModificationDateBucketCompletion(
                 kKey, "", [d](const std::optional<ZKError>& e, std::optional<double>) { d(e); });
         }},
        {"listing without prefix",
         [&](const Done& d) { utility->filesInFolderBucketCompletion("", kBucket, info(d)); }},
        {"listing without bucket",
         [&](const Done& d) {
             utility->filesInFolderBucketCompletion(std::string(kIdentityId) + "/", "", info(d));
         }},
        {"delete without key", [&](const Done& d) { utility->deleteFileBucketCompletion("", kBucket, d); }},
        {"exists without key",
         [&](const Done& d) {
             utility->fileExistsBucketCompletion("", kBucket,
                                                 [d](const std::optional<ZKError>& e, bool) { d(e); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AwaitedError done;
        c.call(done.callback());
        ASSERT_TRUE(done.isDone()) << "the error must come before the call returns";
        EXPECT_EQ(done.thread(), std::this_thread::get_id());
        EXPECT_EQ(std::get<0>(done.get()), awsError(13, "Invalid operation parameters."));
    }
    // Draining before the counts gives work that was queued by mistake time to show up as a
    // delegate or server request.
    drainSyncQueue();
    EXPECT_EQ(delegate->requests(), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TransferUtilityTest, WithoutAnIdentityEveryOperationFailsToConfigureTheClient) {
    struct Case {
        const char* name;
        std::string identityId, token;
        bool hasDelegate;
    };
    for (const Case& c : std::vector<Case>{{"no delegate", kIdentityId, "token-1", false},
                                           {"logged out", "", "", true},
                                           {"no token", kIdentityId, "", true}}) {
        SCOPED_TRACE(c.name);
        delegate->setIdentity(c.identityId, c.token);
        // The same utility serves all three cases, so both the identity and the delegate are set
        // each time. After the case without a delegate, this puts it back.
        utility->setDelegate(c.hasDelegate ? delegate : nullptr);

        EXPECT_EQ(std::get<0>(exists(kKey)), awsError(17, "Unable to configure S3 client"));
        auto downloaded = download(folder.file("target"));
        ASSERT_TRUE(downloaded) << "the no-changes block must not run";
        EXPECT_EQ(std::get<0>(*downloaded), awsError(17, "Unable to configure S3 client"));
        EXPECT_TRUE(std::get<1>(*downloaded).isNone());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TransferUtilityTest, CredentialsAreFetchedOnceAndRenewedShortlyBeforeTheyExpire) {
    // Time is frozen here and moves only when the test sets it. With a lifetime of 3600 seconds,
    // the credentials from the first call run out at start + 3600.
    const double start = 1'704'447'000;
    Clock::setFixedNow(start);
    server.setCredentialsLifetime(3600);

    EXPECT_EQ(exists(kKey), std::make_tuple(std::optional<ZKError>(), true));
    exists(kKey);
    // With 301 seconds left the credentials are still used; with 299 left, further down, they are
    // exchanged again. The renewal margin therefore lies between those two values.
    Clock::setFixedNow(start + 3600 - 301);
    exists(kKey);
    EXPECT_EQ(server.identityExchanges().size(), 1u);

    Clock::setFixedNow(start + 3600 - 299);
    exists(kKey);
    EXPECT_EQ(server.identityExchanges().size(), 2u);
    // The first three operations are signed with the first session and the fourth with the second,
    // so the renewed credentials are used by the very operation that caused the renewal.
    EXPECT_EQ(sessionTokensSent(),
              (std::vector<std::string>{"session-1", "session-1", "session-1", "session-2"}));
    // The delegate is asked before every operation, whether or not the client is rebuilt.
    EXPECT_GE(delegate->requests(), 4);
}

TEST_F(TransferUtilityTest, AChangedTokenBuildsANewClientAndTheSameTokenKeepsIt) {
    std::mutex logMutex;
    int clientsBuilt = 0;
    // The sink may be called from the queue's thread, hence the mutex. Clients are counted by an
    // exact log message, so rewording that message breaks this test.
    ZKLog::setSink([&](const std::string& message) {
        std::lock_guard lock(logMutex);
        if (message == "AWS::Created new S3Client for private bucket") ++clientsBuilt;
    });

    // The first call builds a client, the second finds the same token and keeps it, and the third
    // sees token-2 and builds another: two clients and two exchanges for three operations.
    exists(kKey);
    exists(kKey);
    delegate->setIdentity(kIdentityId, "token-2");
    exists(kKey);

    std::lock_guard lock(logMutex);
    EXPECT_EQ(clientsBuilt, 2);
    using Exchange = std::pair<std::string, std::string>;
    EXPECT_EQ(server.identityExchanges(),
              (std::vector<Exchange>{{kIdentityId, "token-1"}, {kIdentityId, "token-2"}}));
}

TEST_F(TransferUtilityTest, ADelegateAnsweringOnAnotherThreadContinuesOnTheQueue) {
    // The answer now comes from a thread that is not the queue's. The operation has to hop back,
    // so the test waits for the completion itself and then checks where it ran.
    delegate->setAnswersFromOtherThread(true);
    AwaitedBool done;
    utility->fileExistsBucketCompletion(kKey, kBucket, done.callback());
    EXPECT_EQ(done.get(), std::make_tuple(std::optional<ZKError>(), true));
    EXPECT_TRUE(done.ranOnSyncQueue());
}

TEST_F(TransferUtilityTest, RefreshAfterLogoutLeavesNoClientUntilAnIdentityReturns) {
    utility->refresh();
    exists(kKey);
    delegate->setIdentity("", "");
    // An earlier operation has already built a working client. Refreshing with an empty identity
    // must drop it, or the next call would still succeed with the credentials of the identity that
    // logged out.
    utility->refresh();
    EXPECT_EQ(std::get<0>(exists(kKey)), awsError(17, "Unable to configure S3 client"));

    delegate->setIdentity(kIdentityId, "token-3");
    EXPECT_EQ(exists(kKey), std::make_tuple(std::optional<ZKError>(), true));
    // The exchange with token-3 shows that the client was made anew and that the old one was not
    // brought back.
    EXPECT_EQ(server.identityExchanges().back().second, "token-3");
}

TEST_F(TransferUtilityTest, ServiceErrorsPassTheServiceMessageThrough) {
    struct Case {
        const char* name;
        int status;
        std::string code, message;
    };
    for (const Case& c : std::vector<Case>{
             {"server error", 500, "InternalError", "We encountered an internal error. Please try again."},
             {"forbidden", 403, "AccessDenied", "Access Denied"}}) {
        SCOPED_TRACE(c.name);
        // The handler refers to the loop's case, which holds because both operations have finished
        // before the next round replaces it.
        server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_content(s3ErrorXml(c.code, c.message), "application/xml");
        });
        auto downloaded = download(folder.file("target"));
        ASSERT_TRUE(downloaded);
        // A 500 and a 403 both become code 17 with the message from the XML; neither the HTTP
        // status nor the service's own code appears in the error.
        EXPECT_EQ(std::get<0>(*downloaded), awsError(17, c.message));

        AwaitedInfo listed;
        utility->filesInFolderBucketCompletion(std::string(kIdentityId) + "/", kBucket, listed.callback());
        EXPECT_EQ(std::get<0>(listed.get()), awsError(17, c.message));
    }
    // Failed downloads must leave neither a target nor a temporary file behind.
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST_F(TransferUtilityTest, ListingKeysAreReadExactlyAndAnUnreadableListingIsAnError) {
    const std::string prefix = std::string(kIdentityId) + "/";
    std::string listing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult>";
    // These keys cover named entities, a numeric reference, a CDATA section and raw UTF-8. For
    // example, `a&amp;b` must come out as `a&b`, while the markup inside the CDATA section is kept
    // as plain characters.
    for (const char* key : {"a&amp;b", "&lt;c&gt; &#x263A;", "<![CDATA[x<y&z]]>", "Ünïcödé 😀"}) {
        listing += "<Contents><Key>" + prefix + key +
                   "</Key><LastModified>2024-01-05T09:29:59.123Z</LastModified></Contents>";
    }
    listing += "<IsTruncated>false</IsTruncated></ListBucketResult>";
    server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
        response.set_content(listing, "application/xml");
    });
    AwaitedInfo listed;
    utility->filesInFolderBucketCompletion(prefix, kBucket, listed.callback());
    auto [error, files] = listed.get();
    ASSERT_EQ(error, std::nullopt);
    std::vector<std::string> names;
    for (const auto& [name, info] : files.dictionary()) {
        names.push_back(name);
        // The date is in seconds since 1970: 09:30:00 that day is 1704447000, so 09:29:59.123 is
        // 1704446999.123. The tolerance allows for rounding in a double.
        EXPECT_NEAR(info["md"].dateValue(), 1'704'446'999.123, 1e-6);
    }
    // The prefix is cut from the names, and they arrive in byte order: `<` is 0x3C, `a` 0x61, `x`
    // 0x78, and `Ü` starts with 0xC3.
    EXPECT_EQ(names, (std::vector<std::string>{"<c> ☺", "a&b", "x<y&z", "Ünïcödé 😀"}));

    // The handler reads this variable by reference, so assigning it changes the next answer. The
    // new listing declares an entity that points at a local file; the whole listing must be
    // refused, with no partial result.
    listing = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><ListBucketResult><Contents><Key>" +
              prefix + "&e;</Key></Contents></ListBucketResult>";
    AwaitedInfo refused;
    utility->filesInFolderBucketCompletion(prefix, kBucket, refused.callback());
    auto [refusal, nothing] = refused.get();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code, 17);
    EXPECT_NE(refusal->message.find("entity declarations are not allowed"), std::string::npos)
        << refusal->message;
    EXPECT_TRUE(nothing.isNone());
}

TEST_F(TransferUtilityTest, ListingsWhosePagesNeverEndFailAndTheQueueMovesOn) {
    struct Case {
        const char* name;
        // Receives the page number counted from 1 and returns the continuation token for that
        // page; an empty string leaves the token element out.
        std::function<std::string(int page)> nextToken;
        const char* error;
        int pagesAsked;
    };
    const std::vector<Case> cases = {
        {"the same token again", [](int) { return std::string("again"); },
         "The listing repeated a continuation token.", 2},
        {"no token", [](int) { return std::string(); }, "The listing came without a continuation token.", 1},
        {"ever new tokens", [](int page) { return "page-" + std::to_string(page); },
         "The listing has more than 100 pages.", 100},
    };
    const std::string prefix = std::string(kIdentityId) + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Atomic because the handler runs on a server thread while the test reads the count.
        std::atomic<int> pages = 0;
        server.setS3Handler([&](const httplib::Request& request, httplib::Response& response) {
            if (request.method != "GET") return; // the existence check after the listing
            std::string token = c.nextToken(++pages);
            response.set_content(
                "<ListBucketResult><Contents><Key>" + prefix + "object-" + std::to_string(pages) +
                    "</Key></Contents><IsTruncated>true</IsTruncated>" +
                    (token.empty() ? "" : "<NextContinuationToken>" + token + "</NextContinuationToken>") +
                    "</ListBucketResult>",
                "application/xml");
        });
        AwaitedInfo listed;
        AwaitedBool queuedBehind;
        utility->filesInFolderBucketCompletion(prefix, kBucket, listed.callback());
        // Queued while the listing may still be running. Its success shows that the failed listing
        // did not hold up the queue.
        utility->fileExistsBucketCompletion(kKey, kBucket, queuedBehind.callback());
        EXPECT_EQ(listed.get(), AwaitedInfo::Values(awsError(17, c.error), Value()));
        EXPECT_EQ(pages, c.pagesAsked);
        EXPECT_EQ(queuedBehind.get(), std::make_tuple(std::optional<ZKError>(), true));
    }
}

// Each page was bounded but the listing was not: 100 pages just under the 8 MiB answer cap took
// 1.64 GB before the page limit ended it.
TEST_F(TransferUtilityTest, AListingWhosePagesHoldTooMuchTogetherFailsOnceOverItsCap) {
    ClientConfiguration capped = configuration(server);
    // One answer may have 4096 bytes and the whole listing 12288. Each page brings a new token, so
    // neither the repeated-token check nor the page limit of 100 ends this listing first.
    capped.maxBodyBytes = 4096;
    capped.maxListingBytes = 3 * 4096;
    utility = makeUtility(capped);
    const std::string prefix = std::string(kIdentityId) + "/";
    std::atomic<int> pages = 0;
    server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
        const std::string page = std::to_string(++pages);
        std::string body = "<ListBucketResult><Contents><Key>" + prefix + "object-" + page +
                           "</Key></Contents><IsTruncated>true</IsTruncated><NextContinuationToken>page-" +
                           page + "</NextContinuationToken></ListBucketResult>";
        // Pads the page with spaces to exactly 4000 bytes. The subtraction is unsigned, so the
        // unpadded body has to stay shorter than that, which it does by a wide margin.
        body.insert(body.find("<Contents>"), 4000 - body.size(), ' '); // just under the answer cap
        response.set_content(body, "application/xml");
    });
    AwaitedInfo listed;
    utility->filesInFolderBucketCompletion(prefix, kBucket, listed.callback());
    EXPECT_EQ(listed.get(),
              AwaitedInfo::Values(awsError(17, "The listing is larger than 12288 bytes."), Value()));
    EXPECT_EQ(pages, 2); // two answers of 4000 bytes, the second's element tree past what is left
}

// The cap counted only the bytes received: a page of empty elements, 11 bytes each, held four
// times that as listed objects, and any element, listed or not, as an element tree of eight times
// its bytes.
TEST_F(TransferUtilityTest, AListingOfManyTinyElementsCountsWhatItHolds) {
    ClientConfiguration capped = configuration(server);
    // The cap is 49152 bytes. 4000 elements of 11 bytes plus 37 bytes for the enclosing tags make
    // 44037, and the shorter element makes 16037, so neither answer would exceed the cap by its
    // received size alone.
    capped.maxListingBytes = 12 * 4096;
    utility = makeUtility(capped);
    for (const char* element : {"<Contents/>", "<a/>"}) {
        SCOPED_TRACE(element);
        server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
            std::string body = "<ListBucketResult>";
            for (int i = 0; i < 4000; ++i) body += element;
            response.set_content(body + "</ListBucketResult>", "application/xml");
        });
        AwaitedInfo listed;
        utility->filesInFolderBucketCompletion(std::string(kIdentityId) + "/", kBucket, listed.callback());
        EXPECT_EQ(listed.get(),
                  AwaitedInfo::Values(awsError(17, "The listing is larger than 49152 bytes."), Value()));
    }
}

TEST_F(TransferUtilityTest, UnreadableListingDatesAreLeftOutAndUnreadableNamesFailTheListing) {
    const std::string prefix = std::string(kIdentityId) + "/";
    std::string listing;
    server.setS3Handler([&](const httplib::Request&, httplib::Response& response) {
        response.set_content(listing, "application/xml");
    });
    // Fills the listing that the handler sends, then runs one listing and waits for it. The answer
    // has no IsTruncated element, which counts as complete, so a single page ends the operation.
    auto list = [&](const std::vector<std::pair<std::string, std::string>>& objects) {
        listing = "<ListBucketResult>";
        for (const auto& [name, date] : objects)
            listing += "<Contents><Key>" + prefix + name + "</Key><LastModified>" + date +
                       "</LastModified></Contents>";
        listing += "</ListBucketResult>";
        AwaitedInfo listed;
        utility->filesInFolderBucketCompletion(prefix, kBucket, listed.callback());
        return listed.get();
    };

    // An unreadable date costs the object its `md` entry but not its place in the listing: the
    // three bad ones come back as empty dictionaries. Seconds of 1e300 or infinity look like
    // numbers to a lenient parser and must be turned down as well.
    auto [error, files] = list({{"huge", "2024-01-05T09:29:1e300Z"},
                                {"nan", "nan"},
                                {"infinite", "2024-01-05T09:29:infZ"},
                                {"good", "2024-01-05T09:29:59Z"}});
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(files,
              Value(Value::Dictionary{{"huge", Value::Dictionary{}},
                                      {"nan", Value::Dictionary{}},
                                      {"infinite", Value::Dictionary{}},
                                      {"good", Value::Dictionary{{"md", Value::date(1'704'446'999)}}}}));

    // These references name characters that XML does not allow: zero, a value above U+10FFFF, and
    // half of a surrogate pair. Unlike a bad date, a bad name fails the whole listing.
    for (const char* name : {"nul&#0;byte", "beyond&#xFFFFFFFF;unicode", "surrogate&#xD800;"}) {
        SCOPED_TRACE(name);
        auto [refusal, nothing] = list({{name, "2024-01-05T09:29:59Z"}});
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->code, 17);
        EXPECT_NE(refusal->message.find("The listing cannot be read"), std::string::npos) << refusal->message;
        EXPECT_TRUE(nothing.isNone());
    }
}

TEST_F(TransferUtilityTest, AnIdentityThatIsNotUtf8FailsTheExchangeAndTheNextOneWorks) {
    // The bytes 0xFF and 0xFE never occur in UTF-8. In the identity id below, 0xC3 opens a
    // two-byte sequence that 0x28 cannot continue. Either is refused before an exchange reaches
    // the server.
    delegate->setIdentity(kIdentityId, "tok\xff\xfe");
    EXPECT_EQ(std::get<0>(exists(kKey)),
              awsError(17, "The identity request holds text that is not valid UTF-8."));
    delegate->setIdentity("us-east-1:\xc3\x28", "token-1");
    EXPECT_EQ(std::get<0>(exists(kKey)),
              awsError(17, "The identity request holds text that is not valid UTF-8."));
    EXPECT_TRUE(server.identityExchanges().empty());

    // A valid identity works right away on the same utility, so a failed exchange must leave no
    // state that blocks later ones.
    delegate->setIdentity(kIdentityId, "token-1");
    EXPECT_EQ(exists(kKey), std::make_tuple(std::optional<ZKError>(), true));
}

TEST_F(TransferUtilityTest, KeysWithDotSegmentsAreSentAsTheyAre) {
    const std::string identity = kIdentityId;
    // A client that resolves dot segments would turn the first key into the path of another
    // identity's object, and the last one into `/trellune-data/b`. The server must see the
    // segments unchanged.
    const std::vector<std::string> keys = {identity + "/../us-east-1:victim/pomodoroStorage4",
                                           identity + "/..", identity + "/./pomodoroStorage4",
                                           identity + "/a/../../b"};
    for (const std::string& key : keys) {
        AwaitedError deleted;
        utility->deleteFileBucketCompletion(key, kBucket, deleted.callback());
        EXPECT_EQ(std::get<0>(deleted.get()), std::nullopt);
    }
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) {
        if (request.method == "DELETE") paths.push_back(request.path);
    }
    std::vector<std::string> expected;
    for (const std::string& key : keys)
        expected.push_back(std::string("/") + kBucket + "/" + key);
    EXPECT_EQ(paths, expected);
}

TEST_F(TransferUtilityTest, APlainDownloadAnsweredNotModifiedCallsTheCompletion) {
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) { response.status = 304; });
    auto plain = download(folder.file("target"));
    ASSERT_TRUE(plain) << "only a download with a date takes the no-changes path";
    // The same 304 has two meanings. Without a date the client asked for no comparison, so the
    // status is an error; with a date it means unchanged, and the helper returns no values.
    EXPECT_EQ(std::get<0>(*plain), awsError(17, "The server answered with HTTP status 304."));
    EXPECT_FALSE(download(folder.file("target"), 1'704'446'999)) << "with a date it does";
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST_F(TransferUtilityTest, DownloadTargetsKeepTheirModeAreCheckedFirstAndMayHaveLongNames) {
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content("new contents", "application/octet-stream");
    });
    const std::string shared = folder.file("shared");
    writeFile(shared, "old contents");
    // The mode is set on the old file, so a download that replaces the file has to carry 0640 over
    // to the new one.
    std::filesystem::permissions(shared, std::filesystem::perms(0640));
    auto downloaded = download(shared);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), std::nullopt);
    EXPECT_EQ(readFile(shared), "new contents");
    EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0640));

    // Common file systems allow 255 bytes in a name. With 250 used, a temporary name formed by
    // adding more than five characters to the target's would be refused.
    const std::string longName = folder.file(std::string(250, 'n'));
    downloaded = download(longName);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), std::nullopt);
    EXPECT_EQ(readFile(longName), "new contents");

    const std::string directory = folder.file("a folder");
    std::filesystem::create_directory(directory);
    // The earlier downloads are on record too, so just the requests after this point are searched
    // for a GET.
    const auto getsBefore = server.requests().size();
    downloaded = download(directory);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), awsError(18, "Failed to open file for writing."));
    auto requests = server.requests();
    EXPECT_EQ(std::count_if(requests.begin() + std::ptrdiff_t(getsBefore), requests.end(),
                            [](const auto& r) { return r.method == "GET"; }),
              0)
        << "nothing is asked of the server";
    // The exact list also shows that none of the three downloads left a temporary file.
    EXPECT_EQ(folderEntries(folder.path()),
              (std::vector<std::string>{"a folder", std::string(250, 'n'), "shared"}));
}

TEST_F(TransferUtilityTest, AnUploadWhoseFileIsGoneWhenTheQueueRunsItIsAParameterError) {
    const std::string file = folder.file("upload");
    writeFile(file, "data");
    std::promise<void> release;
    // Holds the queue until the promise is fulfilled, so that the upload can be accepted but not
    // started. The future is shared because a lambda holding a plain one could not be copied.
    AWSS3CPPTransferUtility::syncQueue().async([held = release.get_future().share()] { held.wait(); });
    AwaitedError done;
    utility->uploadFileBucketKeyCompletion(file, kBucket, kKey, done.callback());
    // The file still exists when the upload is called and is gone before the queue is released.
    // Removing it after the release would race with the upload.
    std::filesystem::remove(file);
    release.set_value();

    EXPECT_EQ(std::get<0>(done.get()), awsError(13, "Invalid operation parameters."));
    // The same error comes at once when the file is missing from the start; here it is found later
    // and so arrives on the queue.
    EXPECT_TRUE(done.ranOnSyncQueue());
    EXPECT_TRUE(server.requests().empty());
}

// A FIFO passed the "file exists" check, and the digest of the upload waited for a writer that
// never came, holding the shared sync queue for good.
TEST_F(TransferUtilityTest, AnUploadOfAnythingButARegularFileCannotOpenItAndTheQueueMovesOn) {
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both sources exist, so they get the error for a file that cannot be opened and not the one
    // for bad parameters. Opening a FIFO for reading normally blocks until a writer appears, so
    // the kind of file has to be known before the upload waits on it.
    for (const std::string& source : {fifo, folder.path()}) {
        SCOPED_TRACE(source);
        AwaitedError uploaded;
        AwaitedBool queuedBehind;
        utility->uploadFileBucketKeyCompletion(source, kBucket, kKey, uploaded.callback());
        utility->fileExistsBucketCompletion(kKey, kBucket, queuedBehind.callback());
        EXPECT_EQ(std::get<0>(uploaded.get()), awsError(18, "Failed to open file for reading."));
        EXPECT_EQ(queuedBehind.get(), std::make_tuple(std::optional<ZKError>(), true));
    }
    const auto requests = server.requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](auto& r) { return r.method == "PUT"; }));
}

TEST_F(TransferUtilityTest, AnAnswerOverTheCapIsAServiceError) {
    ClientConfiguration capped = configuration(server);
    capped.maxBodyBytes = 4096;
    utility = makeUtility(capped);
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        // The 5000 characters of the message alone exceed the cap of 4096. The cap's own error is
        // expected even though the server sent a status of 500 with a message.
        response.set_content(s3ErrorXml("InternalError", std::string(5000, 'x')), "application/xml");
    });
    AwaitedInfo listed;
    utility->filesInFolderBucketCompletion(std::string(kIdentityId) + "/", kBucket, listed.callback());
    EXPECT_EQ(std::get<0>(listed.get()), awsError(17, "The answer was larger than 4096 bytes."));
}

// An error answer's element tree was unbounded: 8 MiB of empty elements made one of some 350 MB.
TEST_F(TransferUtilityTest, AnErrorAnswerWhoseElementTreeOutgrowsTheCapIsReadAsItsStatusAlone) {
    ClientConfiguration capped = configuration(server);
    capped.maxBodyBytes = 4096;
    utility = makeUtility(capped);
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) {
        std::string body = "<Error><Message>Read me</Message>";
        // The 900 elements make a body of 3641 bytes, which is under the cap of 4096, so only the
        // element tree built from it can be too large. The message in the answer is then given up
        // and the status reported instead.
        for (int i = 0; i < 900; ++i) body += "<a/>";
        response.status = 500;
        response.set_content(body + "</Error>", "application/xml");
    });
    AwaitedInfo listed;
    utility->filesInFolderBucketCompletion(std::string(kIdentityId) + "/", kBucket, listed.callback());
    EXPECT_EQ(std::get<0>(listed.get()), awsError(17, "The server answered with HTTP status 500."));
}

TEST_F(TransferUtilityTest, ATruncatedBodyFailsAndLeavesTheTargetAsItWas) {
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("Last-Modified", "Fri, 05 Jan 2024 09:30:00 GMT");
        // Promises 1000 bytes and sends 20. The client can tell the body is incomplete only from
        // the announced length.
        response.set_content_provider(1000, "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write("only the first bytes", 20);
                                          return false; // drops the connection
                                      });
    });
    std::string target = folder.file("target");
    writeFile(target, "previous contents");

    auto downloaded = download(target);
    ASSERT_TRUE(downloaded);
    // The answer began well, so this is reported as a failed write and not as a service error. The
    // earlier file must survive and no partial file may stay beside it.
    EXPECT_EQ(std::get<0>(*downloaded), awsError(19, "Failed to write data to file."));
    EXPECT_TRUE(std::get<1>(*downloaded).isNone());
    EXPECT_EQ(readFile(target), "previous contents");
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"target"});
}

TEST_F(TransferUtilityTest, ADownloadIntoAMissingFolderCannotOpenItsFile) {
    server.setS3Handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "text/plain");
    });
    // The folder `missing` is never created, and the download must not create it.
    auto downloaded = download(folder.file("missing/target"));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::get<0>(*downloaded), awsError(18, "Failed to open file for writing."));
}

TEST_F(TransferUtilityTest, AStalledServerTimesOutAndTheQueueMovesOn) {
    server.setS3Handler([&](const httplib::Request& request, httplib::Response&) {
        // Only the key ending in `/stalled` hangs, so the second operation gets a normal answer as
        // soon as the first has timed out.
        if (request.path.ends_with("/stalled")) server.stall();
    });
    AwaitedBool stalled, next;
    utility->fileExistsBucketCompletion(std::string(kIdentityId) + "/stalled", kBucket, stalled.callback());
    utility->fileExistsBucketCompletion(kKey, kBucket, next.callback());

    // The stall limit is one second, so 15 seconds leaves ample room and still reports a stuck
    // queue sooner than the default wait would.
    auto [error, found] = stalled.get(std::chrono::seconds(15));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 17);
    EXPECT_NE(error->message.find("too slow"), std::string::npos) << error->message;
    EXPECT_FALSE(found);
    EXPECT_EQ(next.get(std::chrono::seconds(15)), std::make_tuple(std::optional<ZKError>(), true));
}

TEST_F(TransferUtilityTest, AFailedIdentityExchangePassesItsMessageThrough) {
    server.setIdentityFailure(400, R"({"__type":"NotAuthorizedException","message":"Invalid login token."})");
    // Just the `message` field of the JSON answer reaches the caller; the status and the exception
    // type do not.
    EXPECT_EQ(std::get<0>(exists(kKey)), awsError(17, "Invalid login token."));
    EXPECT_EQ(sessionTokensSent().size(), 0u) << "nothing is sent to the store without credentials";
}

TEST_F(TransferUtilityTest, TheChangeDateIsSentInWholeSeconds) {
    server.setS3Handler([](const httplib::Request& request, httplib::Response& response) {
        response.status = request.has_header("If-Modified-Since") ? 304 : 200;
    });
    std::string target = folder.file("target");

    // The fraction is cut off, not rounded: 1704446999.75 must go out as 09:29:59, where rounding
    // would give 09:30:00.
    EXPECT_FALSE(download(target, 1'704'446'999.75)) << "an unchanged object runs only the no-changes block";
    EXPECT_FALSE(std::filesystem::exists(target));
    auto plain = download(target);
    ASSERT_TRUE(plain) << "a download without a date is a plain GET";
    EXPECT_EQ(std::get<0>(*plain), std::nullopt);
    EXPECT_EQ(readFile(target), "") << "an empty object is an empty file";

    auto requests = server.requests();
    auto gets = std::count_if(requests.begin(), requests.end(), [](auto& r) { return r.method == "GET"; });
    ASSERT_EQ(gets, 2);
    // The downloads ran one after the other, so the first GET is the one with the date and the
    // last request on record is the plain one.
    auto conditional =
        std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.method == "GET"; });
    EXPECT_EQ(conditional->header("If-Modified-Since"), "Fri, 05 Jan 2024 09:29:59 GMT");
    EXPECT_EQ(requests.back().header("If-Modified-Since"), "");
}

// A change date of NaN or 1e300 was formatted with undefined behaviour and sent as a nonsense date.
TEST_F(TransferUtilityTest, AChangeDateNoServerReadsFailsTheDownloadUnsent) {
    // Neither value fits a whole number of seconds: NaN is no number at all, and 1e300 is far
    // beyond the 64-bit limit of about 9.2e18.
    for (const double date : {std::nan(""), 1e300}) {
        SCOPED_TRACE(date);
        auto downloaded = download(folder.file("target"), date);
        ASSERT_TRUE(downloaded);
        EXPECT_EQ(std::get<0>(*downloaded), awsError(17, "The change date is no date a server reads."));
    }
    const auto requests = server.requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](auto& r) { return r.method == "GET"; }));
}

TEST_F(TransferUtilityTest, CertificatesAreAlwaysVerified) {
    TestCertificate certificate;
    // The server is given a pointer to the certificate, which is declared first and therefore
    // outlives it.
    FakeAwsServer secureServer(&certificate);
    ClientConfiguration untrusting = configuration(secureServer);
    // The two configurations differ only in the CA file, so the different outcomes can come only
    // from whether the certificate is trusted.
    ClientConfiguration trusting = untrusting;
    trusting.caFile = folder.file("ca.pem");
    certificate.writePem(trusting.caFile);

    utility = makeUtility(untrusting);
    auto [error, found] = exists(kKey);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 17);
    EXPECT_NE(error->message.find("certificate"), std::string::npos) << error->message;

    utility = makeUtility(trusting);
    EXPECT_EQ(exists(kKey), std::make_tuple(std::optional<ZKError>(), true));
    // Work still on the queue could keep the utility alive, so the queue is emptied before the
    // reset.
    drainSyncQueue();
    utility.reset(); // closes its kept-alive connection before the server stops
}

TEST_F(TransferUtilityTest, APublicUtilityUsesAnUnauthenticatedIdentityOfItsPool) {
    // No delegate is set here. The identity comes from the pool itself through GetId, and the
    // credentials are then fetched without a token, which the exchange records as an empty string.
    utility = AWSS3CPPTransferUtility::create("us-east-1:public-pool", true, configuration(server));
    exists(kKey);
    exists(kKey);
    // Two operations cause one GetId and one credentials request, so both the identity and its
    // credentials are kept between calls.
    EXPECT_EQ(server.identityOperations(),
              (std::vector<std::string>{"AWSCognitoIdentityService.GetId",
                                        "AWSCognitoIdentityService.GetCredentialsForIdentity"}));
    using Exchange = std::pair<std::string, std::string>;
    EXPECT_EQ(server.identityExchanges(), (std::vector<Exchange>{{"us-east-1:anonymous-1", ""}}));

    // Without a pool there is nothing to ask for an identity, and the operation fails like a
    // private one without a login.
    utility = AWSS3CPPTransferUtility::create("", true, configuration(server));
    EXPECT_EQ(std::get<0>(exists(kKey)), awsError(17, "Unable to configure S3 client"));
}

} // namespace
