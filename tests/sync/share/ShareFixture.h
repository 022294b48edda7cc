#pragma once

#include "model/PlistFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WidgetCenter.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "sync/share/WidgetKitHelper.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// Counts the reloads that reach the widget centre, with the virtual time of each.
struct RecordingWidgetCenter : WidgetCenter {
    explicit RecordingWidgetCenter(const FakeScheduler& scheduler) : scheduler(scheduler) {}
    void reloadAllTimelines() override { reloads.push_back(scheduler.now()); }
    const FakeScheduler& scheduler;
    std::vector<double> reloads;
};

// A temporary home, virtual time (which waits for the share's writer, so a write takes none), the
// app's role, a fresh share state and a recording widget centre; counts the share's "was changed"
// notifications (two per write) and its loads.
class ShareTest : public ::testing::Test {
  protected:
    ShareTest() {
        ProcessRole::set(ProcessRole::Kind::App);
        KTExtentionsSyncManager::resetForTesting();
        // The defaults outlive a test: a start-up check run earlier in this process spent the key.
        UserDefaults::standard().removeObjectForKey(KTExtentionsSyncManager::kFixMigrationKey);
        WidgetKitHelper::setLatestReloadInit(std::nullopt);
        WidgetCenter::setShared(&center);
        auto& notifications = NotificationCenter::defaultCenter();
        tokens = {notifications.addObserver(KTExtentionsSyncManager::kDataWasChangedNotification, nullptr,
                                            [this](const Notification&) { ++changedPosts; }),
                  notifications.addObserver(KTExtentionsSyncManager::kDataDidLoadNotification, nullptr,
                                            [this](const Notification&) { ++loads; })};
    }
    ~ShareTest() override {
        for (auto token : tokens)
            NotificationCenter::defaultCenter().removeObserver(token);
        WidgetCenter::setShared(nullptr);
        KTExtentionsSyncManager::resetForTesting();
        ProcessRole::set(ProcessRole::Kind::App);
    }

    static std::shared_ptr<KTLocalDataTreeItem> rootWithTask(const std::string& title) {
        auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
        root->tasksList()->addTaskWithTitle(title);
        return root;
    }
    // A root shared and its write answered, then a task added and the change announced.
    std::shared_ptr<KTLocalDataTreeItem> sharedThenChanged(const std::string& added) {
        auto root = rootWithTask("Write");
        KTExtentionsSyncManager::syncLocalDataStorageNow(root);
        scheduler.runPending();
        root->tasksList()->addTaskWithTitle(added);
        KTExtentionsSyncManager::syncLocalDataStorage(root);
        return root;
    }
    static std::vector<std::string> titles(const KTLocalDataTreeItem& root) {
        std::vector<std::string> result;
        for (const auto& task : root.tasksList()->tasksContainer()->allTasksArray())
            result.push_back(task->title());
        return result;
    }
    std::string groupFile() const { return home.path() + "/group/groupStorage.plist"; }
    // The task titles the group file holds; none when it cannot be read.
    std::vector<std::string> sharedTitles() const {
        PropertyList::ReadResult read =
            PlistFile::dictionaryWithPLISTFile("groupStorage", home.path() + "/group");
        EXPECT_TRUE(read.value);
        return read.value ? titles(*KTLocalDataTreeItem::itemWithDictionary(*read.value))
                          : std::vector<std::string>{};
    }
    static std::string fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string statusFile() const { return home.path() + "/group/syncStatus.plist"; }
    int writes() const { return changedPosts / 2; }

    TemporaryHome home;
    FakeScheduler scheduler;
    std::shared_ptr<void> drain =
        scheduler.waitForBackground([] { KTExtentionsSyncManager::waitForWrites(); });
    RecordingWidgetCenter center{scheduler};
    std::vector<NotificationCenter::Token> tokens;
    int changedPosts = 0;
    int loads = 0;
};
