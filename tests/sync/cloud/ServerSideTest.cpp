#include "model/ZKTreeItemDictionary.h"
#include "platform/cloud/AWSDates.h"
#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "services/ZKAppStoreLinksManager.h"
#include "sync/CloudBlob.h"
#include "tasks/KTTasksList.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/sync/cloud/CloudDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

const char* const kIdentity = "/aws/account/identity.php";

std::string timeStampText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

Value::Data blobBytes(const std::string& object) {
    return Value::Data(object.begin(), object.end());
}

// S3's answer to a header it does not implement.
const char* const kConditionNotImplemented =
    "<Error><Code>NotImplemented</Code><Message>A header you provided implies functionality that is not "
    "implemented</Message><Header>If-None-Match</Header></Error>";

std::ptrdiff_t countLines(const LogCapture& log, const std::string& text) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class ServerSideTest : public CloudSyncTest {
  protected:
    // An upload of a small tree through the server side, and how it ended.
    struct Upload {
        bool done = false;
        std::optional<ZKError> failure;
    };
    void startUpload(CloudDevice& device, Upload& upload) {
        device.serverSide().saveData(
            Value::Data{1, 2, 3}, 1, [&upload] { upload.done = true; },
            [&upload](const ZKError& e) { upload.failure = e; });
    }
    // Signs the device out and `other` in; the upload started before must then fail as signed out.
    void expectUploadFailsAcrossSignIn(CloudDevice& device, const std::string& other, Upload& upload) {
        device.engine().logOut();
        ASSERT_EQ(codeOf(device.login(other, kPassword)), -1);
        ASSERT_TRUE(loop.runUntil([&] { return upload.done || upload.failure; }));
        drainTransferQueue();
        EXPECT_FALSE(upload.done);
        EXPECT_EQ(codeOf(upload.failure), 5);
    }
};

} // namespace

// While the account's copy was missing, every 404 asked the account service for the identity
// again: four a sync, 20-26 a minute for two idle devices.
TEST_F(ServerSideTest, WhileTheCopyIsMissingTheIdentityIsKept) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    service.clearLines();
    // A minute of syncs 5 s apart, the login's own first, whose uploads the store refuses, so that
    // the copy stays missing.
    const char* const refusal = "<Error><Code>InternalError</Code><Message>Try again</Message></Error>";
    proxy->failNext("PUT", 500, refusal);
    loop.advance(5);
    ASSERT_EQ(device->awaitSync(), "fail");
    for (int second = 5; second < 60; second += 5) {
        proxy->failNext("PUT", 500, refusal);
        ASSERT_EQ(device->sync(), "fail");
        if (second < 55) loop.advance(5);
    }
    auto paths = service.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), kIdentity), 1)
        << "once, to learn that the account exists";
    EXPECT_TRUE(device->engine().isLogin());
    EXPECT_EQ(storedObject("pomodoroStorage4"), "(no object)");
}

// Kept only while it is the same: once expired the identity is asked again, and an account gone
// meanwhile ends the login even though the copy is still missing.
TEST_F(ServerSideTest, WhileTheCopyIsMissingAnExpiredIdentityIsCheckedAgain) {
    auto device = makeDevice();
    device->addTask("first");
    const char* const refusal = "<Error><Code>InternalError</Code><Message>Try again</Message></Error>";
    proxy->failNext("PUT", 500, refusal);
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    loop.advance(5);
    ASSERT_EQ(device->awaitSync(), "fail");
    service.clearLines();
    loop.advance(2 * 86400);
    service.script(kIdentity, FakeAccountService::Answer::text("Invalid email"));
    EXPECT_EQ(device->sync(), "fail");
    auto paths = service.paths();
    EXPECT_GE(std::count(paths.begin(), paths.end(), kIdentity), 1);
    EXPECT_FALSE(device->engine().isLogin());
    EXPECT_EQ(storedObject("pomodoroStorage4"), "(no object)");
}

TEST_F(ServerSideTest, FirstUploadAfterLoginIsVersionZeroAndNotesItsTime) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,GET pomodoroStorage3,GET pomodoroStorage2,"
                                "GET pomodoroStorage,PUT pomodoroStorage4,HEAD pomodoroStorage4");

    CloudBlob::Decoded stored = CloudBlob::decode(blobBytes(storedObject("pomodoroStorage4")));
    ASSERT_FALSE(stored.error);
    EXPECT_EQ(stored.version, 0u);
    auto tree = ZKTreeItemDictionary::itemWithData(stored.archive);
    ASSERT_TRUE(tree);
    const double stamp = device->serverSide().lastSyncTimeStamp();
    EXPECT_GT(stamp, 0);
    EXPECT_EQ(device->defaults().objectForKey("syncTimeStampKey").toDouble(), stamp);
    EXPECT_EQ(device->keyValues().stringForKey("md_ts"), timeStampText(stamp));
    EXPECT_EQ(device->keyValues().synchronizations(), 1);

    // Unchanged since: a conditional answer and nothing to do.
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4");
}

TEST_F(ServerSideTest, OlderNameIsReadThenUploadedUnderTheCurrentOne) {
    auto older = ZKTreeItem::create<KTLocalDataTreeItem>();
    older->tasksList()->addTaskWithTitle("from an older version");
    const Value::Data blob = CloudBlob::encode(older->toNSData().data, 5).blob;
    storeObject("pomodoroStorage2", std::string(blob.begin(), blob.end()));
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,GET pomodoroStorage3,GET pomodoroStorage2");
    EXPECT_TRUE(device->serverSide().loadedPreviousVersion());
    EXPECT_NE(device->tasks().find("from an older version"), std::string::npos);
    EXPECT_EQ(device->serverSide().entityTag(), ""); // it names "pomodoroStorage2"

    // Unchanged under the older name: the flag stays and the tree goes up under the new name.
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,GET pomodoroStorage3,GET pomodoroStorage2,"
                                "PUT pomodoroStorage4,HEAD pomodoroStorage4");
    EXPECT_FALSE(device->serverSide().loadedPreviousVersion());
    CloudBlob::Decoded stored = CloudBlob::decode(blobBytes(storedObject("pomodoroStorage4")));
    ASSERT_FALSE(stored.error);
    EXPECT_EQ(stored.version, 6u);

    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4");
}

// The time stamp once moved before the blob was decoded: a blob that did not decode was never
// fetched again, and the next local change went up over the other device's data.
TEST_F(ServerSideTest, BlobThatDoesNotDecodeFailsTheSyncAndIsFetchedAgain) {
    auto device = makeDevice();
    device->addTask("kept");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    const Value::Data good = blobBytes(storedObject("pomodoroStorage4"));
    Value::Data corrupt = good;
    corrupt[12] ^= 0xff;
    corrupt[13] ^= 0xff;
    const struct {
        const char* name;
        Value::Data blob;
    } cases[] = {{"corrupt gzip", corrupt}, {"7 bytes", Value::Data(7, 1)}, {"empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeObject("pomodoroStorage4", std::string(c.blob.begin(), c.blob.end()));
        device->renameTask("kept", "changed meanwhile");
        const double stamp = device->serverSide().lastSyncTimeStamp();
        objectRequests();
        EXPECT_EQ(device->sync(), "fail");
        EXPECT_EQ(device->sync(), "fail");
        EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,GET pomodoroStorage4");
        EXPECT_EQ(device->serverSide().lastSyncTimeStamp(), stamp);
        EXPECT_EQ(storedObject("pomodoroStorage4"), std::string(c.blob.begin(), c.blob.end()));

        // Mended on the server: read, merged with the local change, and uploaded.
        storeObject("pomodoroStorage4", std::string(good.begin(), good.end()));
        EXPECT_EQ(device->sync(), "finish");
        EXPECT_EQ(device->tasks().find("kept"), std::string::npos);
        EXPECT_NE(device->tasks().find("changed meanwhile"), std::string::npos);
        device->renameTask("changed meanwhile", "kept");
        ASSERT_EQ(device->sync(), "finish");
    }
}

// A cloud copy of 20 KB whose archive refers to one `true` sixteen million times was read as 640 MiB
// of values at every sync, until the app was killed. Such a copy (four million times here, past the
// budget of its 4 MB archive) is damaged: the sync takes nothing from it, and the tasks stay.
TEST_F(ServerSideTest, ACopyReferringToOneValueMillionsOfTimesIsRefusedAndTheTasksKept) {
    auto device = makeDevice();
    device->addTask("kept");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    const CloudBlob::Decoded ours = CloudBlob::decode(blobBytes(storedObject("pomodoroStorage4")));
    ASSERT_FALSE(ours.error);

    // Another device's next copy, read, would replace the task.
    auto other = ZKTreeItem::create<KTLocalDataTreeItem>();
    other->tasksList()->addTaskWithTitle("from the copy");
    Value hostile(ZKTreeItemDictionary::toDictionary(*other));
    hostile.mutableDictionary().insert_or_assign("x", Value::Array(4'000'000, true));
    const std::string archive = [&] {
        const EveryRepeatStoredOnce asAnotherProgramMay;
        return PropertyList::encodeBinary(hostile).bytes;
    }();
    const Value::Data blob =
        CloudBlob::encode(Value::Data(archive.begin(), archive.end()), ours.version + 1).blob;
    ASSERT_LT(blob.size(), 20'000u);
    storeObject("pomodoroStorage4", std::string(blob.begin(), blob.end()));

    LogCapture log;
    device->sync();
    EXPECT_EQ(countLines(log, "ERROR::Unarchive failed"), 1);
    EXPECT_NE(device->tasks().find("kept"), std::string::npos);
    EXPECT_EQ(device->tasks().find("from the copy"), std::string::npos);
}

TEST_F(ServerSideTest, FailedDateQueryAfterAnUploadLeavesTimeStampZeroAndTheUploadDone) {
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    const std::uint64_t version = device->serverSide().lastLoadedVersion();
    device->addTask("new");
    proxy->failNext("HEAD", 500);
    objectRequests();
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,PUT pomodoroStorage4,HEAD pomodoroStorage4");
    EXPECT_EQ(device->serverSide().lastSyncTimeStamp(), 0);
    EXPECT_EQ(device->keyValues().stringForKey("md_ts"), "0.000000");
    EXPECT_EQ(device->serverSide().lastLoadedVersion(), version + 1);
    // Without a time stamp the blob is fetched whole, found unchanged, and nothing else happens.
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4");
}

// Before any download the request was still conditional (on 1970): a "not modified" answer then
// let a device that had never read the server copy upload its own tree over it.
TEST_F(ServerSideTest, NotModifiedAnswerBeforeAnyDownloadFailsTheSync) {
    auto a = makeDevice();
    a->addTask("from A");
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    const std::string stored = storedObject("pomodoroStorage4");
    auto b = makeDevice();
    b->addTask("from B");
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    ASSERT_EQ(b->serverSide().lastSyncTimeStamp(), 0);
    proxy->failNext("GET", 304);
    objectRequests();
    EXPECT_EQ(b->sync(), "fail");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4");
    EXPECT_TRUE(storedObject("pomodoroStorage4") == stored);
}

TEST_F(ServerSideTest, ServiceThatRequiresANewerAppLogsOutAndOffersTheStorePage) {
    auto device = makeDevice();
    service.script(kIdentity, FakeAccountService::Answer::text("Need update"));
    std::optional<ZKError> error = device->login(email, kPassword);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "");
    EXPECT_EQ(error->code, -1);
    loop.runPending();
    EXPECT_FALSE(device->engine().isLogin());
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Update to the latest version");
    EXPECT_EQ(alerts.shown()[0].buttons, (std::vector<std::string>{"Update", "Cancel"}));
    alerts.answer(0);
    EXPECT_EQ(opener.opened, std::vector<std::string>{*ZKAppStoreLinksManager::currentAppStorePageAddress()});
}

TEST_F(ServerSideTest, NoticeThatAnotherClientIsTooOldLeavesThisDeviceLoggedIn) {
    auto a = makeDevice();
    auto b = makeDevice();
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    NotificationCenter::defaultCenter().post("ZKAWSNeedUpdate", &a->serverSide().storage());
    loop.runPending();
    EXPECT_FALSE(a->engine().isLogin());
    EXPECT_TRUE(b->engine().isLogin());
    EXPECT_EQ(alerts.shown().size(), 1u);
    alerts.answer(1);
    EXPECT_TRUE(opener.opened.empty());
}

// The store answers conditional writes as S3 does: only over the named copy, or where none exists.
TEST_F(ServerSideTest, ConditionalUploadsWriteOnlyOverTheNamedCopy) {
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ZKAWSStorage& client = device->serverSide().storage(); // through the proxy
    auto put = [&](const std::string& name, const std::string& bytes, std::optional<std::string> writeOver) {
        std::optional<std::pair<long, std::string>> answer;
        client.uploadDataAtKeyWriteOverWithCompletion(
            std::make_shared<const std::string>(bytes), name, writeOver,
            [&](const std::optional<ZKError>& error, const Value& info) {
                answer.emplace(codeOf(error), info["entityTag"].text());
            });
        EXPECT_TRUE(loop.runUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair<long, std::string>{-99, ""});
    };
    const auto [created, first] = put("object", "one", std::string());
    ASSERT_EQ(created, -1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(put("object", "two", std::string()).first, kZKAWSAnotherDeviceWroteFirst);
    const auto [replaced, second] = put("object", "two", first);
    EXPECT_EQ(replaced, -1);
    EXPECT_NE(second, first);
    EXPECT_EQ(put("object", "three", first).first, kZKAWSAnotherDeviceWroteFirst);
    EXPECT_EQ(put("missing", "three", first).first, kZKAWSAnotherDeviceWroteFirst);
    EXPECT_EQ(storedObject("object"), "two");
    // A bucket that is gone is a fault to show, not another device's write to merge.
    proxy->failNext("PUT", 404, "<Error><Code>NoSuchBucket</Code><Message>No bucket</Message></Error>");
    EXPECT_EQ(put("object", "three", second).first, 17);
    EXPECT_EQ(put("object", "three", std::nullopt).first, -1);
}

// Any single 501 to a conditional write once turned conditional writes off for the run, so a
// proxy's answer of its own silently dropped the protection against another device's write.
TEST_F(ServerSideTest, OnlyAStoreThatNamesTheConditionOrRefusesTwiceGetsPlainWrites) {
    const struct {
        const char* name;
        std::vector<std::string> refusals; // the 501 bodies of the uploads, one sync each
        std::vector<std::string> ends;
        bool plain;
    } cases[] = {
        {"the store names the condition", {kConditionNotImplemented}, {"finish"}, true},
        {"one 501 naming nothing", {""}, {"fail"}, false},
        {"two in a row", {"", ""}, {"fail", "finish"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = makeDevice(); // empty: it takes the rows before's copy without asking
        ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
        ASSERT_EQ(device->sync(), "finish");
        LogCapture log;
        for (std::size_t i = 0; i < c.refusals.size(); ++i) {
            device->addTask("edit " + std::to_string(i));
            proxy->failNext("PUT", 501, c.refusals[i]);
            objectRequests();
            EXPECT_EQ(device->sync(), c.ends[i]);
            EXPECT_EQ(objectRequests(), c.ends[i] == "fail" ? "GET pomodoroStorage4,PUT pomodoroStorage4"
                                                            : "GET pomodoroStorage4,PUT pomodoroStorage4,"
                                                              "PUT pomodoroStorage4,HEAD pomodoroStorage4");
        }
        EXPECT_EQ(countLines(log, "write over any copy"), c.plain ? 1 : 0);
        // Conditional or not, the writes after go through once each.
        device->addTask("after");
        EXPECT_EQ(device->sync(), "finish");
        EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,PUT pomodoroStorage4,HEAD pomodoroStorage4");
        EXPECT_EQ(countLines(log, "write over any copy"), c.plain ? 1 : 0);
        EXPECT_NE(device->tasks().find("after"), std::string::npos);
    }
}

// A store that answered 501 to If-None-Match failed every download after the first sync.
TEST_F(ServerSideTest, StoreThatCannotMatchTagsOnDownloadsGetsDateConditionalOnes) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    ASSERT_FALSE(device->serverSide().entityTag().empty());
    LogCapture log;
    proxy->failNext("GET", 501);
    objectRequests();
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,GET pomodoroStorage4");
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4"); // asked on the time
    EXPECT_EQ(countLines(log, "conditional on the time"), 1);
    device->addTask("second");
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(objectRequests(), "GET pomodoroStorage4,PUT pomodoroStorage4,HEAD pomodoroStorage4");
}

// A damaged stored time (inf, past the year 9999) failed every date-conditional download unsent,
// for good: the time is only stored again after a download.
TEST_F(ServerSideTest, StoredTimeNoServerReadsAsksForTheCopyPlainly) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    proxy->failNext("PUT", 501, kConditionNotImplemented); // downloads go on the time from now on
    ASSERT_EQ(device->sync(), "finish");
    for (double stored : {HUGE_VAL, 1e300, 253402300800.0}) {
        SCOPED_TRACE(stored);
        device->serverSide().setEntityTag({});
        device->serverSide().setLastSyncTimeStamp(stored);
        objectRequests();
        EXPECT_EQ(device->sync(), "finish");
        EXPECT_EQ(objectRequests(), "GET pomodoroStorage4");
        EXPECT_TRUE(AWSDates::httpDate(device->serverSide().lastSyncTimeStamp()));
    }
}

// A device served its own older copy (a restored bucket, a stale replica) merged it against its
// newer merge base, and the merge dropped on every device what the older copy lacked.
TEST_F(ServerSideTest, CopyOlderThanTheMergeBaseIsWrittenOverNotMerged) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    const std::string older = storedObject("pomodoroStorage4");
    device->addTask("second");
    ASSERT_EQ(device->sync(), "finish");
    device->addTask("third");
    ASSERT_EQ(device->sync(), "finish");
    ASSERT_EQ(device->serverSide().lastLoadedVersion(), 2u);

    storeObject("pomodoroStorage4", older);
    LogCapture log;
    EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(device->tasks(), "Other,first,second,third");
    CloudBlob::Decoded stored = CloudBlob::decode(blobBytes(storedObject("pomodoroStorage4")));
    ASSERT_FALSE(stored.error);
    EXPECT_EQ(stored.version, 3u);
    EXPECT_EQ(countLines(log, "older"), 1);
}

// The account made again under the same identity: the other device's first copy (version 0) is
// below this device's version but no copy of its history. Written over unmerged, it took the new
// account's items off every device.
TEST_F(ServerSideTest, LowerVersionOfAnotherHistoryIsMergedNotWrittenOver) {
    auto a = makeDevice();
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    for (const char* title : {"a1", "a2", "a3"}) {
        a->addTask(title);
        ASSERT_EQ(a->sync(), "finish");
    }
    ASSERT_EQ(a->serverSide().lastLoadedVersion(), 2u);
    CaughtError deleted;
    objectClient().deleteFileWithCompletion("pomodoroStorage4", deleted.callback());
    ASSERT_TRUE(loop.runUntil([&] { return deleted.done(); }));

    auto b = makeDevice();
    b->addTask("b1");
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    ASSERT_EQ(b->sync(), "finish");
    a->addTask("a4");
    EXPECT_EQ(a->sync(), "finish");
    EXPECT_EQ(b->sync(), "finish");
    // Neither history's tasks are dropped: what one lacks, it may never have seen.
    EXPECT_EQ(b->tasks(), "Other,a1,a2,a3,a4,b1");
    EXPECT_EQ(a->tasks(), b->tasks());
}

TEST_F(ServerSideTest, DownloadLargerThanTheCapIsRefusedBeforeItIsRead) {
    storeObject("large", std::string(64, 'x'));
    for (std::size_t cap : {63u, 64u}) {
        SCOPED_TRACE(cap);
        CaughtInfo caught;
        objectClient().downloadDataAtKeyIfChangedAfterDate("large", std::nullopt, caught.callback(), {}, {},
                                                           cap);
        ASSERT_TRUE(loop.runUntil([&] { return caught.done(); }));
        const auto& [error, info] = *caught.values;
        EXPECT_EQ(codeOf(error), cap < 64 ? 13 : -1);
        EXPECT_EQ(info["data"].isData() ? info["data"].data().size() : 0u, cap < 64 ? 0u : 64u);
    }
}

// A blob over the cap was read whole into a temporary file (and, before, into memory) before it
// was refused: a server could fill the disk for as long as the request's deadline allowed.
TEST_F(ServerSideTest, BlobOverTheCapFailsTheSyncUnreadAndNothingLands) {
    auto a = makeDevice();
    a->addTask("from A");
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    const std::string stored = storedObject("pomodoroStorage4");
    auto b = makeDevice();
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    const std::string before = b->tasks();
    b->serverSide().setMaxBlobBytes(stored.size() - 1);
    const std::size_t endless = std::size_t(256) << 20;
    const struct {
        const char* name;
        std::size_t streamed; // by the proxy, its length unannounced; else moto's, announced
    } cases[] = {{"announced", 0}, {"streamed", endless}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.streamed) proxy->streamNextGet(c.streamed);
        LogCapture log;
        EXPECT_EQ(b->sync(), "fail");
        drainTransferQueue();
        EXPECT_GE(countLines(log, "larger than"), 1);
        EXPECT_LT(proxy->streamedBytes(), endless / 8); // socket buffers, not the body
        EXPECT_EQ(b->tasks(), before);
        EXPECT_EQ(b->serverSide().lastLoadedVersion(), ZKAbstractServerSide::kNone);
        EXPECT_TRUE(std::filesystem::is_empty(Paths::temporary()));
        EXPECT_EQ(storedObject("pomodoroStorage4"), stored);
    }
    b->serverSide().setMaxBlobBytes(CloudBlob::kMaxBlobBytes);
    EXPECT_EQ(b->sync(), "finish");
    EXPECT_EQ(b->tasks(), a->tasks());
}

TEST_F(ServerSideTest, LogsNeverNameTheIdentityId) {
    auto device = makeDevice();
    device->addTask("first");
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    LogCapture log;
    ASSERT_EQ(device->sync(), "finish");
    ASSERT_EQ(device->sync(), "finish"); // not modified
    drainTransferQueue();
    ZKAWSStorage& storage = device->serverSide().storage();
    const std::string identity = storage.currnetCredentials()->identityId;
    ASSERT_FALSE(identity.empty());
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find(identity), std::string::npos) << line;

    // A refusal's message names the resource it refused, the identity's folder among it (a HEAD's
    // answer has no body to name it).
    const std::string refusal =
        "<Error><Code>AccessDenied</Code><Message>Not authorized on arn:aws:s3:::bucket/" + identity +
        "/pomodoroStorage4</Message></Error>";
    auto await = [&](auto& caught) { ASSERT_TRUE(loop.runUntil([&] { return caught.done(); })); };
    const struct {
        const char* method;
        std::function<void()> act;
    } refused[] = {
        {"GET", [&] { EXPECT_EQ(device->sync(), "fail"); }},
        {"PUT",
         [&] {
             device->addTask("second");
             EXPECT_EQ(device->sync(), "fail");
         }},
        {"DELETE",
         [&] {
             Caught<const std::optional<ZKError>&> caught;
             storage.deleteFileWithCompletion("pomodoroStorage4", caught.callback());
             await(caught);
         }},
        {"GET",
         [&] {
             CaughtInfo caught;
             storage.filesInFolderWithCompletion("", caught.callback());
             await(caught);
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.method);
        log.lines.clear();
        proxy->failNext(c.method, 403, refusal);
        c.act();
        drainTransferQueue();
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("<redacted>/pomodoroStorage4") != std::string::npos;
        }));
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find(identity), std::string::npos) << line;
    }
}

// Uploads one after another, without a download between, write over the copy the last one stored.
TEST_F(ServerSideTest, UploadsOneAfterAnotherWriteOverTheirOwnCopy) {
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish");
    for (std::uint64_t version : {1u, 2u}) {
        std::optional<std::string> result;
        device->serverSide().saveData(
            Value::Data{1, 2, 3}, version, [&] { result = "done"; },
            [&](const ZKError& e) { result = e.message; });
        ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, "done");
    }
}

// The blob is gzipped off the main thread: an account signed in meanwhile must not get the tree of
// the one signed out, nor may the signed-out account's folder.
TEST_F(ServerSideTest, AnUploadEncodedAcrossASignOutAndAnotherSignInUploadsNothing) {
    const std::string other = "other." + email;
    service.addAccount(other, MD5Digest(kPassword));
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    objectRequests();
    Upload upload;
    startUpload(*device, upload);
    expectUploadFailsAcrossSignIn(*device, other, upload);
    EXPECT_EQ(objectRequests(), "");
    EXPECT_EQ(storedObject("pomodoroStorage4"), "(no object)");
}

// A conditional upload refused by a store that cannot make writes conditional is sent again
// plainly: when the refusal came back after a sign-out and another account's sign-in, the upload
// encoded in one session was written in the next one's name.
TEST_F(ServerSideTest, ARefusalAnsweredAcrossASignOutAndAnotherSignInIsNotSentAgain) {
    const std::string other = "other." + email;
    service.addAccount(other, MD5Digest(kPassword));
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    ASSERT_EQ(device->sync(), "finish"); // uploads are now conditional on the copy it stored
    objectRequests();
    proxy->failNextOnRelease("PUT", 501, kConditionNotImplemented);
    Upload upload;
    startUpload(*device, upload);
    // The upload waits at the proxy, which tells this thread nothing: look while the loop runs.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         proxy->waitingFailures() == 0 && std::chrono::steady_clock::now() < end;) {
        loop.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(proxy->waitingFailures(), 1);
    // The refusal reaches the client now, but its answer waits for this thread: the sign-out
    // (which waits for the transfer queue) and the sign-in come first.
    proxy->releaseFailure();
    expectUploadFailsAcrossSignIn(*device, other, upload);
    EXPECT_EQ(objectRequests(), "PUT pomodoroStorage4");
}

// The service changed the password but the login with it failed: the engine logs out wholly, so the
// account row and the next sync see a logged-out user, and the caller hears the change was made.
TEST_F(ServerSideTest, AChangedPasswordWhoseLoginFailsLogsTheEngineOut) {
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    int statusPosts = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        ZKTreeItemNetworkStorage::kUserSessionStatusDidUpdateNotification, nullptr,
        [&](const Notification&) { ++statusPosts; });
    service.script(kIdentity, FakeAccountService::Answer::brokenBody());
    std::optional<std::pair<bool, std::optional<ZKError>>> answer;
    device->engine().changePasswordFrom(
        kPassword, "new pass",
        [&](bool success, const std::optional<ZKError>& error) { answer.emplace(success, error); });
    ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }));
    NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(codeOf(answer->second), kZKAWSPasswordChangedLoginFailed);
    EXPECT_FALSE(device->engine().isLogin());
    EXPECT_EQ(statusPosts, 1);
    EXPECT_EQ(device->sync(), "fail");
    EXPECT_EQ(codeOf(device->login(email, "new pass")), -1);
}

// The login after a change may be refused because the app is too old: the caller still hears the
// change was made, and the update is still offered.
TEST_F(ServerSideTest, AChangedPasswordWhoseLoginNeedsANewerAppStillOffersTheUpdate) {
    auto device = makeDevice();
    ASSERT_EQ(codeOf(device->login(email, kPassword)), -1);
    service.script(kIdentity, FakeAccountService::Answer::text("Need update"));
    std::optional<std::pair<bool, std::optional<ZKError>>> answer;
    device->engine().changePasswordFrom(
        kPassword, "new pass",
        [&](bool success, const std::optional<ZKError>& error) { answer.emplace(success, error); });
    ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }));
    loop.runPending();
    EXPECT_EQ(codeOf(answer->second), kZKAWSPasswordChangedLoginFailed);
    EXPECT_FALSE(device->engine().isLogin());
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Update to the latest version");
}
