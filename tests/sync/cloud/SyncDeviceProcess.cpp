// One device of the cloud sync tests in a process of its own: its folder holds its user defaults,
// its secret store and its local copies, so that a later run on the same folder is the same device
// started again, as after a crash.
//
//   sync_device_process FOLDER ACCOUNT_PLIST S3_ENDPOINT IDENTITY_ENDPOINT STEP...
//
// Steps, run in order: "login:EMAIL:PASSWORD", "add:TITLE", "save" (the working copy), "answer:N" (answers
// the question of which data to keep with button N whenever it comes), "sync" (prints "sync finish" or "sync
// fail", "asked" first when the question came) and "tasks" (prints "tasks a,b,c"). With
// TRELLUNE_KILL_AT_WRITE=n the process kills itself (SIGKILL) right after the n-th file it writes in
// FOLDER during its syncs; with TRELLUNE_KILL_AT_QUESTION=1, when the question comes. Each sync
// also prints "writes n", the files it wrote.
#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/KTTreeItemNetworkStorage.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/sync/account/AccountFixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>

namespace {

std::string deviceFolder;
bool countingWrites = false;
int writes = 0;
int killAtWrite = 0;

// The secret store of this device, kept in its folder so that a restart finds the login.
class FileSecretStore : public SecretStore {
  public:
    explicit FileSecretStore(const std::string& path) : items_(path) {}
    std::optional<std::string> fetch(const std::string& service, const std::string& account) override {
        const Value item = items_.objectForKey(service + "|" + account);
        if (!item.isData()) return std::nullopt;
        return std::string(item.data().begin(), item.data().end());
    }
    bool write(const std::string& service, const std::string& account, const std::string& data) override {
        return items_.setObjectForKey(Value(Value::Data(data.begin(), data.end())), service + "|" + account);
    }
    bool remove(const std::string& service, const std::string& account) override {
        items_.removeObjectForKey(service + "|" + account);
        return true;
    }

  private:
    UserDefaults items_;
};

class Device : public ZKTreeItemNetworkStorageDelegate, public ZKTreeItemNetworkStorageDataSourse {
  public:
    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override {}
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override { ended = "fail"; }
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override { ended = "finish"; }

    std::shared_ptr<KTLocalDataTreeItem> root = ZKTreeItem::create<KTLocalDataTreeItem>();
    std::string ended;
};

void collectTitles(const ZKTreeItem& item, std::vector<std::string>& titles) {
    if (const auto* task = dynamic_cast<const KTTask*>(&item)) titles.push_back(task->title());
    for (const ZKTreeItemPtr& child : item.childItems())
        collectTitles(*child, titles);
}

int fail(const std::string& why) {
    std::cerr << "sync_device_process: " << why << std::endl;
    return 2;
}

} // namespace

// Every file of ours is replaced by a rename over it (AtomicFile), so a rename into the device's
// folder is one write; the kill comes right after it, as a power cut or SIGKILL would.
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && countingWrites &&
        std::filesystem::path(to).parent_path() == std::filesystem::path(deviceFolder) &&
        ++writes == killAtWrite)
        std::raise(SIGKILL);
    return result;
}

int main(int argc, char** argv) {
    if (argc < 5) return fail("usage: FOLDER ACCOUNT_PLIST S3_ENDPOINT IDENTITY_ENDPOINT STEP...");
    deviceFolder = argv[1];
    std::filesystem::create_directories(deviceFolder + "/home");
    setenv("TRELLUNE_HOME", (deviceFolder + "/home").c_str(), 1);
    if (const char* kill = std::getenv("TRELLUNE_KILL_AT_WRITE")) killAtWrite = std::atoi(kill);
    const bool killAtQuestion = std::getenv("TRELLUNE_KILL_AT_QUESTION") != nullptr;
    registerStoredClasses();

    ZKAWSConfigurationReadResult read = readZKAWSConfiguration(argv[2]);
    if (!read.configuration) return fail(read.error->message);
    ZKAWSConfiguration settings = *read.configuration;
    settings.cloud.s3Endpoint = argv[3];
    settings.cloud.identityEndpoint = argv[4];
    settings.cloud.stallTimeoutSeconds = 5;
    settings.requestTimeoutSeconds = 5;

    MainLoop loop;
    PinnedCalendar calendar{"Europe/Berlin", std::nullopt, "en_US"};
    FakeReachability reachability;
    FakeAlertPort alerts;
    UserDefaults defaults(deviceFolder + "/defaults.plist");
    NullKeyValueStore keyValues;
    Device device;
    {
        auto client = ZKAWSStorage::create(
            settings, std::make_shared<FileSecretStore>(deviceFolder + "/secrets.plist"));
        KTTreeItemNetworkStorage engine(deviceFolder, defaults, client, keyValues);
        engine.setDelegate(&device);
        engine.setDataSource(&device);
        engine.loadFromSandbox();
        // Read on the engine's queue; nothing is stored before its tree arrived.
        if (!loop.runUntil([&] { return engine.didLoadFromLocalStorage(); })) return fail("no local load");
        std::optional<int> answer;
        for (int i = 5; i < argc; ++i) {
            const std::string step = argv[i];
            if (step.starts_with("login:")) {
                const std::size_t colon = step.find(':', 6);
                std::optional<std::optional<ZKError>> done;
                engine.loginWithEmail(step.substr(6, colon - 6), step.substr(colon + 1),
                                      [&](bool, const std::optional<ZKError>& error) { done = error; });
                if (!loop.runUntil([&] { return done.has_value(); })) return fail("no login answer");
                if (*done) return fail("login failed: " + (*done)->message);
            } else if (step.starts_with("add:")) {
                device.root->tasksList()->addTaskWithTitle(step.substr(4));
                engine.itemDidChange(); // as the application relays the model's announcement
            } else if (step == "save") {
                engine.saveNow();
                engine.waitForWrites();
            } else if (step.starts_with("answer:")) {
                answer = std::stoi(step.substr(7));
            } else if (step == "sync") {
                device.ended.clear();
                writes = 0;
                countingWrites = true;
                engine.synchronizeNow();
                const bool ended = loop.runUntil([&] {
                    if (alerts.pendingCount() > 0) {
                        std::cout << "asked" << std::endl;
                        if (killAtQuestion) std::raise(SIGKILL);
                        if (answer) alerts.answer(*answer);
                    }
                    return !device.ended.empty();
                });
                countingWrites = false;
                if (!ended) return fail("the sync did not end");
                std::cout << "sync " << device.ended << "\nwrites " << writes << std::endl;
            } else if (step == "tasks") {
                std::vector<std::string> titles;
                collectTitles(*device.root, titles);
                std::sort(titles.begin(), titles.end());
                std::string text;
                for (const std::string& title : titles)
                    text += (text.empty() ? "" : ",") + title;
                std::cout << "tasks " << text << std::endl;
            } else {
                return fail("unknown step " + step);
            }
        }
        engine.setDelegate(nullptr);
        engine.setDataSource(nullptr);
    }
    AWSS3CPPTransferUtility::syncQueue().sync([] {});
    loop.runPending();
    return 0;
}
