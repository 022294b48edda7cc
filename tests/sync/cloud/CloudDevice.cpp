/*
 * Implements the simulated devices and the fixture for tests that sync task trees through an S3
 * server. A CloudDevice joins its own folder, defaults, client, engine and tree; edits change the
 * tree and tell the engine, and a sync runs the main loop until ended_ is filled. CloudSyncTest
 * gives each test its own account and sends the devices' object traffic through a proxy that
 * records it. A separate client talks to the server directly to read or plant objects. Conversions
 * between bytes, hex and Python output support the comparisons.
 */
#include "tests/sync/cloud/CloudDevice.h"

#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/platform/cloud/TestPython.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <thread>

namespace {

// Walks the tree depth first. Items that are not tasks add no title, but their children are still
// visited.
void collectTitles(const ZKTreeItem& item, std::vector<std::string>& titles) {
    if (const auto* task = dynamic_cast<const KTTask*>(&item)) titles.push_back(task->title());
    for (const ZKTreeItemPtr& child : item.childItems())
        collectTitles(*child, titles);
}

// Returns the first match in depth-first order, parents before children, or null; with duplicate
// titles the later ones are not reached.
std::shared_ptr<KTTask> taskTitled(const ZKTreeItemPtr& item, const std::string& title) {
    if (auto task = std::dynamic_pointer_cast<KTTask>(item); task && task->title() == title) return task;
    for (const ZKTreeItemPtr& child : item->childItems())
        if (auto found = taskTitled(child, title)) return found;
    return nullptr;
}

} // namespace

std::string toHex(std::string_view bytes) {
    std::ostringstream text;
    // Reading as unsigned char keeps 0xff at 255; a signed char would print as ffffffff. The width
    // applies to one output only, so it is set again for each byte.
    for (unsigned char c : bytes)
        text << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return text.str();
}

std::string fromHex(const std::string& text) {
    std::string bytes;
    // Adding to i rather than subtracting from size() keeps an empty string from wrapping around.
    // An odd last digit is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(char(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string runPython(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{pythonWithModule("boto3"), "-c", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess python(command);
    // Read to the end before waiting: a child blocked on writing a long output would not exit.
    std::string output = python.readAll();
    EXPECT_EQ(python.wait(), 0) << output;
    // For output that is empty or all newlines the search gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased.
    output.erase(output.find_last_not_of("\n") + 1);
    return output;
}

// Makes comparisons independent of order: "b" and "a" give "a,b".
std::string sortedList(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    std::string text;
    for (const std::string& each : texts)
        text += (text.empty() ? "" : ",") + each;
    return text;
}

Value::Data pythonBlob(const Value::Data& archive, std::uint64_t version) {
    const std::string blob = fromHex(runPython(
        "import gzip, struct, sys\n"
        "print((gzip.compress(bytes.fromhex(sys.argv[1])) + struct.pack('<Q', int(sys.argv[2]))).hex())",
        {toHex(std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size())),
         std::to_string(version)}));
    return Value::Data(blob.begin(), blob.end());
}

CloudDevice::CloudDevice(ZKAWSConfiguration settings, MainLoop& loop)
    : loop_(loop), defaults_(folder_.path() + "/defaults.plist") {
    client_ = ZKAWSStorage::create(std::move(settings), secrets_);
    engine_ = std::make_unique<KTTreeItemNetworkStorage>(folder_.path(), defaults_, client_, keyValues_);
    // The tree exists before the engine gets this device as its delegate and data source.
    root_ = ZKTreeItem::create<KTLocalDataTreeItem>();
    engine_->setDelegate(this);
    engine_->setDataSource(this);
}

CloudDevice::~CloudDevice() {
    // Detaches the engine first, so it cannot call back into a device whose members are being
    // destroyed.
    engine_->setDelegate(nullptr);
    engine_->setDataSource(nullptr);
}

std::optional<ZKError> CloudDevice::login(const std::string& email, const std::string& password) {
    // The outer optional says whether an answer came, the inner one whether it was an error. If
    // the loop gives up, the caller gets the -99 error rather than an apparent success.
    std::optional<std::optional<ZKError>> answer;
    engine_->loginWithEmail(email, password, [&](bool, const std::optional<ZKError>& error) { answer = error; });
    EXPECT_TRUE(loop_.runUntil([&] { return answer.has_value(); })) << "no login answer";
    return answer.value_or(ZKError{"test", -99, "no answer"});
}

std::string CloudDevice::sync() {
    startSync();
    return awaitSync();
}

void CloudDevice::startSync() {
    // Cleared before the start; otherwise awaitSync() would return at once with the previous
    // sync's result.
    ended_.clear();
    engine_->synchronizeNow();
}

// Separate from startSync() so that a test can act while the sync is running. Returns an empty
// string if the sync did not end in time.
std::string CloudDevice::awaitSync() {
    EXPECT_TRUE(loop_.runUntil([&] { return !ended_.empty(); })) << "the sync did not end";
    return ended_;
}

void CloudDevice::addTask(const std::string& title) {
    root_->tasksList()->addTaskWithTitle(title);
    // The application relays every model announcement to the engine, which counts the changes.
    engine_->itemDidChange();
}

void CloudDevice::renameTask(const std::string& from, const std::string& to) {
    std::shared_ptr<KTTask> task = taskTitled(root_, from);
    // A missing task ends the function here, so no change is announced to the engine.
    ASSERT_TRUE(task) << from;
    task->setTitle(to);
    engine_->itemDidChange();
}

std::string CloudDevice::tasks() const {
    std::vector<std::string> titles;
    collectTitles(*root_, titles);
    return sortedList(std::move(titles));
}

void CloudSyncTest::SetUp() {
    ASSERT_EQ(S3ServerEnvironment::failure(), "");
    email = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "@x.org";
    std::replace(email.begin(), email.end(), '/', '.');
    std::transform(email.begin(), email.end(), email.begin(), [](char c) { return char(std::tolower(c)); });
    service.addAccount(email, MD5Digest(kPassword));
    proxy = std::make_unique<FaultProxy>(S3ServerEnvironment::url());
}

void CloudSyncTest::TearDown() {
    // Finishes queued work and then the posts it made to the loop, before the fixture's members go
    // away.
    drainTransferQueue();
    loop.runPending();
}

std::unique_ptr<CloudDevice> CloudSyncTest::makeDevice() {
    ZKAWSConfiguration settings = configuration(service);
    // Object requests pass through the proxy, which can disturb and record them; identity requests
    // go straight to the server.
    settings.cloud.s3Endpoint = proxy->url();
    settings.cloud.identityEndpoint = S3ServerEnvironment::url();
    settings.cloud.stallTimeoutSeconds = 5;
    settings.requestTimeoutSeconds = 5;
    auto device = std::make_unique<CloudDevice>(settings, loop);
    // Lets the refresh queued by the client's start finish before the test uses the device.
    drainTransferQueue();
    return device;
}

// Created and logged in on first use, then reused. It bypasses the proxy, so its transfers do not
// appear in objectRequests().
ZKAWSStorage& CloudSyncTest::objectClient() {
    if (!storage) {
        ClientConfiguration cloud;
        cloud.s3Endpoint = cloud.identityEndpoint = S3ServerEnvironment::url();
        makeStorage(cloud);
        EXPECT_EQ(codeOf(login(email)), -1);
    }
    return *storage;
}

std::string CloudSyncTest::storedObject(const std::string& name) {
    CaughtInfo caught;
    objectClient().downloadDataAtKeyIfChangedAfterDate(name, std::nullopt, caught.callback());
    EXPECT_TRUE(loop.runUntil([&] { return caught.done(); }));
    // done() is tested first because there are no values to read if the loop gave up. Any download
    // error, not just a missing key, gives "(no object)".
    if (!caught.done() || std::get<0>(*caught.values)) return "(no object)";
    const Value::Data& data = std::get<1>(*caught.values)["data"].data();
    return std::string(data.begin(), data.end());
}

void CloudSyncTest::storeObject(const std::string& name, const std::string& bytes) {
    // S3 modification times have a resolution of one second, so an object written within the same
    // second as the last would not look newer.
    nextSecond();
    ZKAWSStorage& client = objectClient();
    EXPECT_EQ(codeOf(await([&](auto done) { client.uploadDataAtKeyWithCompletion(bytes, name, done); })), -1);
}

void CloudSyncTest::nextSecond() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// Shortens each recorded request to its method and the last part of its path, so "PUT
// /bucket/user/tree" becomes "PUT tree". Clearing the record means that each call covers the
// requests since the previous one.
std::string CloudSyncTest::objectRequests() {
    std::string text;
    for (const std::string& request : proxy->requests()) {
        const std::size_t space = request.find(' ');
        const std::size_t slash = request.rfind('/');
        text += (text.empty() ? "" : ",") + request.substr(0, space) + " " + request.substr(slash + 1);
    }
    proxy->clearRequests();
    return text;
}
