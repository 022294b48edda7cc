// Two devices with their own folders, user defaults, secret stores and account clients, syncing
// through moto's object store (behind the fault proxy) and the fake account service.
#include "model/ZKTreeItemDictionary.h"
#include "settings/KTAppSettings.h"
#include "sync/CloudBlob.h"
#include "tasks/HVFilterTemplateManager.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FileReplacements.h"
#include "tests/sync/cloud/CloudDevice.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <functional>

namespace {

class TwoDevicesTest : public CloudSyncTest {
  protected:
    // Signs the device in to the test's account and syncs once: "finish", "fail" or the login's error.
    std::string logInAndSync(CloudDevice& device) {
        const long code = codeOf(device.login(email, kPassword));
        return code == -1 ? device.sync() : "login error " + std::to_string(code);
    }
    // The store loses the account's copy.
    void deleteTheCloudCopy() {
        ZKAWSStorage& store = objectClient();
        ASSERT_EQ(codeOf(await([&](auto done) { store.deleteFileWithCompletion("pomodoroStorage4", done); })),
                  -1);
        ASSERT_EQ(storedObject("pomodoroStorage4"), "(no object)");
    }
};

// The titles of the task list's tags, sorted: "No tags,home,work".
std::string tagsOf(const KTLocalDataTreeItem& root) {
    std::vector<std::string> titles;
    for (const auto& tag : root.tasksList()->tagsContainer()->childItems())
        titles.push_back(tag->title());
    return sortedList(std::move(titles));
}

struct Sounds {
    std::uint64_t pomodoroFinished;
    std::uint64_t restFinished;
    bool ticking;
    float tickingVolume;
    float notificationsVolume;

    void set(KTAppSettings& settings) const {
        settings.setSoundPomodoroFinishedIndex(pomodoroFinished);
        settings.setSoundRestFinishedIndex(restFinished);
        settings.setChronometrSoundEnabled(ticking);
        settings.setChronometerVolume(tickingVolume);
        settings.setNotificationsVolume(notificationsVolume);
    }
    static std::string of(const KTAppSettings& settings) {
        return std::to_string(settings.soundPomodoroFinishedIndex()) + "," +
               std::to_string(settings.soundRestFinishedIndex()) + "," +
               (settings.chronometrSoundEnabled() ? "on" : "off") + "," +
               std::to_string(settings.chronometerVolume()) + "," +
               std::to_string(settings.notificationsVolume());
    }
};

} // namespace

TEST_F(TwoDevicesTest, EditsOfBothDevicesMeetAndEachKeepsItsOwnSounds) {
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("first");
    a->addTask("second");
    Sounds{3, 4, true, 0.25f, 0.5f}.set(*a->root().settings());
    a->root().settings()->setPomodoroLenght(30);
    const std::string soundsOfA = Sounds::of(*a->root().settings());
    const std::string defaultSounds = Sounds::of(*b->root().settings());

    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    ASSERT_EQ(b->sync(), "finish");
    EXPECT_TRUE(alerts.shown().empty()) << "an empty device takes the tree without asking";
    EXPECT_EQ(b->tasks(), a->tasks());
    EXPECT_EQ(b->root().settings()->pomodoroLenght(), 30u);
    EXPECT_EQ(Sounds::of(*b->root().settings()), defaultSounds);

    Sounds{7, 8, false, 0.75f, 1.0f}.set(*b->root().settings());
    const std::string soundsOfB = Sounds::of(*b->root().settings());
    a->renameTask("first", "first, edited on A");
    b->renameTask("second", "second, edited on B");
    b->root().settings()->setPomodoroLenght(45);
    nextSecond();
    ASSERT_EQ(a->sync(), "finish");
    nextSecond();
    ASSERT_EQ(b->sync(), "finish"); // merges A's edit and uploads
    nextSecond();
    ASSERT_EQ(a->sync(), "finish"); // takes the merged tree
    EXPECT_EQ(a->tasks(), b->tasks());
    EXPECT_NE(a->tasks().find("first, edited on A"), std::string::npos);
    EXPECT_NE(a->tasks().find("second, edited on B"), std::string::npos);
    EXPECT_EQ(a->root().settings()->pomodoroLenght(), 45u);
    EXPECT_EQ(Sounds::of(*a->root().settings()), soundsOfA);
    EXPECT_EQ(Sounds::of(*b->root().settings()), soundsOfB);
}

TEST_F(TwoDevicesTest, DeviceWithOtherDataAsksWhichToKeep) {
    const std::string account = email;
    for (int answer : {0, 1, 2}) {
        SCOPED_TRACE(answer);
        email = std::to_string(answer) + account;
        service.addAccount(email, MD5Digest(kPassword));
        auto a = makeDevice();
        auto b = makeDevice();
        a->addTask("on A");
        b->addTask("on B");
        ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
        ASSERT_EQ(a->sync(), "finish");
        ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
        nextSecond();
        b->startSync();
        ASSERT_TRUE(loop.runUntil([&] { return alerts.pendingCount() == 1; }));
        EXPECT_EQ(alerts.shown().back().message, "What data do you want to use?");
        alerts.answer(answer);
        const std::string ended = b->awaitSync();
        switch (answer) {
        case 0: // the server's
            EXPECT_EQ(ended, "finish");
            EXPECT_EQ(b->tasks(), a->tasks());
            break;
        case 1: // this device's, which then reaches A
            EXPECT_EQ(ended, "finish");
            nextSecond();
            ASSERT_EQ(a->sync(), "finish");
            EXPECT_EQ(a->tasks(), b->tasks());
            EXPECT_EQ(a->tasks().find("on A"), std::string::npos);
            break;
        case 2: // log out
            EXPECT_EQ(ended, "fail");
            EXPECT_FALSE(b->engine().isLogin());
            EXPECT_NE(b->tasks().find("on B"), std::string::npos);
            break;
        }
    }
}

// Two devices that loaded the same copy both once reported success and the second upload landed
// over the first, whose edits the next sync then deleted. Uploads are conditional: the second is
// refused ("another device wrote first") and its next sync merges.
TEST_F(TwoDevicesTest, DevicesSyncingAtOnceLoseNoEdit) {
    enum class Race { OneAfterTheOther, AtOnce, AcknowledgedEarly };
    for (Race race : {Race::OneAfterTheOther, Race::AtOnce, Race::AcknowledgedEarly}) {
        SCOPED_TRACE(int(race));
        email = std::to_string(int(race)) + ".race@x.org";
        service.addAccount(email, MD5Digest(kPassword));
        auto a = makeDevice();
        auto b = makeDevice();
        a->addTask("first");
        a->addTask("second");
        ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
        ASSERT_EQ(a->sync(), "finish");
        ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
        ASSERT_EQ(b->sync(), "finish");
        a->renameTask("first", "first, edited on A");
        b->renameTask("second", "second, edited on B");
        switch (race) {
        case Race::OneAfterTheOther:
            EXPECT_EQ(a->sync(), "finish");
            EXPECT_EQ(b->sync(), "finish");
            break;
        case Race::AtOnce: { // both read the copy, then both upload: the later upload is refused
            a->startSync();
            b->startSync();
            // Which upload lands first is up to the machine; a device whose read came after the
            // other's upload merges at once and both finish.
            const std::string ended = a->awaitSync() + "," + b->awaitSync();
            EXPECT_NE(ended, "fail,fail");
            if (ended == "fail,finish") {
                EXPECT_EQ(a->sync(), "finish");
            }
            if (ended == "finish,fail") {
                EXPECT_EQ(b->sync(), "finish");
            }
            break;
        }
        case Race::AcknowledgedEarly: // B's upload is still on its way when A's lands
            proxy->holdNextPut();
            b->startSync();
            a->startSync();
            EXPECT_EQ(b->awaitSync(), "finish");
            EXPECT_EQ(a->awaitSync(), "finish");
            EXPECT_EQ(proxy->releaseHeld(), 412);
            EXPECT_EQ(b->sync(), "finish");
            break;
        }
        ASSERT_EQ(a->sync(), "finish");
        ASSERT_EQ(b->sync(), "finish");
        EXPECT_EQ(a->tasks(), b->tasks());
        EXPECT_EQ(a->tasks(), "Other,first, edited on A,second, edited on B");
    }
}

// A store that lost the account's copy answered every name with 404: each device stored numbers
// for a copy it never read and uploaded nothing, a new device then uploaded its empty tree, and
// the next device to change something merged against a base that claimed the server held its
// tree, so every task ended deleted everywhere.
TEST_F(TwoDevicesTest, ALostCloudCopyGoesUpAgainAndANewEmptyDeviceLosesNothing) {
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("Task one");
    a->addTask("Task two");
    ASSERT_EQ(logInAndSync(*a), "finish");
    ASSERT_EQ(logInAndSync(*b), "finish");
    const std::string both = "Other,Task one,Task two";
    ASSERT_EQ(b->tasks(), both);

    ASSERT_NO_FATAL_FAILURE(deleteTheCloudCopy());
    objectRequests();
    EXPECT_EQ(a->sync(), "finish");
    EXPECT_EQ(objectRequests(),
              "GET pomodoroStorage4,GET pomodoroStorage3,GET pomodoroStorage2,GET pomodoroStorage,"
              "PUT pomodoroStorage4,HEAD pomodoroStorage4")
        << "the first device to find no copy uploads its tree";
    for (CloudDevice* device : {b.get(), a.get(), b.get()})
        EXPECT_EQ(device->sync(), "finish");
    EXPECT_EQ(a->tasks(), both);
    EXPECT_EQ(b->tasks(), both);

    auto c = makeDevice();
    ASSERT_EQ(logInAndSync(*c), "finish");
    EXPECT_EQ(c->tasks(), both) << "a new empty device takes the account's tree";
    a->addTask("Task three");
    ASSERT_EQ(a->sync(), "finish");
    for (CloudDevice* device : {b.get(), c.get()})
        ASSERT_EQ(device->sync(), "finish");
    const std::string all = "Other,Task one,Task three,Task two";
    EXPECT_EQ(a->tasks(), all);
    EXPECT_EQ(b->tasks(), all);
    EXPECT_EQ(c->tasks(), all);
}

// Both devices find the copy gone at once, one of them holding a higher version: only one
// upload may land where there is none, the other merges, and the version goes on above both.
TEST_F(TwoDevicesTest, DevicesFindingTheCopyGoneAtOnceLoseNoEdit) {
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("Task one");
    ASSERT_EQ(logInAndSync(*a), "finish");
    ASSERT_EQ(logInAndSync(*b), "finish");
    for (int i = 0; i < 2; ++i) {
        a->addTask("On A " + std::to_string(i));
        ASSERT_EQ(a->sync(), "finish");
    }
    const std::uint64_t highest = a->serverSide().lastLoadedVersion();
    ASSERT_GT(highest, b->serverSide().lastLoadedVersion());

    ASSERT_NO_FATAL_FAILURE(deleteTheCloudCopy());
    a->addTask("Late on A");
    b->addTask("Late on B");
    a->startSync();
    b->startSync();
    const std::string first = a->awaitSync(), second = b->awaitSync();
    // Both may finish only when one read the other's upload; both refused would lose the race for good.
    EXPECT_NE(first + "," + second, "fail,fail");
    for (CloudDevice* device : {a.get(), b.get(), a.get()})
        ASSERT_EQ(device->sync(), "finish");
    EXPECT_EQ(a->tasks(), b->tasks());
    for (const char* title : {"Task one", "On A 0", "On A 1", "Late on A", "Late on B"})
        EXPECT_NE(a->tasks().find(title), std::string::npos) << title << " is lost: " << a->tasks();
    EXPECT_GT(a->serverSide().lastLoadedVersion(), highest);
    EXPECT_EQ(b->serverSide().lastLoadedVersion(), a->serverSide().lastLoadedVersion());
}

// A new device that found the copy gone uploaded its empty tree under the first number, the one a
// device that had uploaded once held: that device read it as its own version with other bytes,
// merged it against its own tree, and every task was deleted everywhere.
TEST_F(TwoDevicesTest, ANewDeviceFindingTheCopyGoneTakesNothingFromTheOthers) {
    auto a = makeDevice();
    a->addTask("Task one");
    ASSERT_EQ(logInAndSync(*a), "finish");
    const std::uint64_t held = a->serverSide().lastLoadedVersion();
    ASSERT_NO_FATAL_FAILURE(deleteTheCloudCopy());
    auto c = makeDevice();
    ASSERT_EQ(logInAndSync(*c), "finish");
    EXPECT_EQ(c->serverSide().lastLoadedVersion(), held) << "the new device's upload has A's number";
    for (CloudDevice* device : {a.get(), c.get()})
        ASSERT_EQ(device->sync(), "finish");
    EXPECT_EQ(a->tasks(), "Other,Task one");
    EXPECT_EQ(c->tasks(), a->tasks());
}

TEST_F(TwoDevicesTest, AccountDeletedOnOneDeviceLogsTheOtherOut) {
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("first");
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    ASSERT_EQ(b->sync(), "finish");

    std::optional<bool> deleted;
    a->engine().deleteAccountWithCompletion([&](bool success, const auto&) { deleted = success; });
    ASSERT_TRUE(loop.runUntil([&] { return deleted.has_value(); }));
    EXPECT_TRUE(*deleted);
    EXPECT_FALSE(a->engine().isLogin());

    EXPECT_EQ(b->sync(), "fail");
    EXPECT_FALSE(b->engine().isLogin());
}

// Tags were compared and sent back as the store spelled them: a tag weakened by a proxy that
// re-encodes answers never matched (every upload "another device wrote first", for good), one
// unquoted in one answer only never counted as ours, and a store that sends no tag refused every
// upload over its copy.
TEST_F(TwoDevicesTest, TagsOfAnySpellingOrNoneLetEveryDeviceUpload) {
    auto unquoted = [](const std::string& tag) {
        return tag.size() > 1 && tag.front() == '"' ? tag.substr(1, tag.size() - 2) : tag;
    };
    const struct {
        const char* name;
        FaultProxy::TagReshape reshape;
        bool tagged;
    } shapes[] = {
        {"weak", [](const std::string&, const std::string& tag) { return "W/" + tag; }, true},
        {"unquoted upload answer",
         [&](const std::string& method, const std::string& tag) {
             return method == "PUT" ? unquoted(tag) : tag;
         },
         true},
        {"unquoted and weak reads",
         [&](const std::string& method, const std::string& tag) {
             return method == "PUT" ? tag : "W/" + unquoted(tag);
         },
         true},
        {"none", [](const std::string&, const std::string&) { return std::string(); }, false},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        email = std::to_string(&shape - shapes) + ".tags@x.org";
        service.addAccount(email, MD5Digest(kPassword));
        proxy->reshapeEntityTags(shape.reshape);
        auto a = makeDevice();
        auto b = makeDevice();
        a->addTask("from A");
        ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
        ASSERT_EQ(a->sync(), "finish");
        EXPECT_NE(a->keyValues().stringForKey("md_ts"), "0.000000") << "the other devices are told";
        ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
        ASSERT_EQ(b->sync(), "finish");
        b->addTask("from B");
        EXPECT_EQ(b->sync(), "finish");
        a->addTask("again from A");
        EXPECT_EQ(a->sync(), "finish");
        EXPECT_EQ(b->sync(), "finish");
        EXPECT_EQ(b->tasks(), "Other,again from A,from A,from B");
        EXPECT_EQ(a->tasks(), b->tasks());
        // Both hold the tag of the copy they share, in one spelling.
        const std::string tag = a->serverSide().entityTag();
        EXPECT_EQ(b->serverSide().entityTag(), tag);
        EXPECT_EQ(tag.empty(), !shape.tagged);
        if (shape.tagged) {
            EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
        }
    }
}

// A new device takes the other's records into its own record container: the screens' default task
// stays the tree's, the records taken are the container's (and counted by it), and what this device
// records and adds next reaches the other.
TEST_F(TwoDevicesTest, ANewDeviceTakesTheRecordsAndKeepsTheDefaultTaskItsScreensHold) {
    auto a = makeDevice();
    auto b = makeDevice();
    auto recordOn = [](CloudDevice& device, double start) {
        auto record = ZKTreeItem::create<KTPomodoro>();
        record->setStartTimeStamp(start);
        record->setCommonTimeInterval(1500);
        record->setCompletionState(ZKTimerState::Completed);
        record->setParentTaskID(device.root().tasksList()->tasksContainer()->defaultTask()->ID());
        device.root().tasksList()->pomodorosContainer()->addChild(record);
        device.engine().itemDidChange();
    };
    a->addTask("first");
    recordOn(*a, 1.7e9);
    recordOn(*a, 1.7e9 + 3600);
    const std::shared_ptr<KTTask> heldDefault = b->root().tasksList()->tasksContainer()->defaultTask();
    const KTPomodorosContainer* heldRecords = b->root().tasksList()->pomodorosContainer().get();

    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    ASSERT_EQ(b->sync(), "finish");
    EXPECT_EQ(b->tasks(), a->tasks());
    EXPECT_EQ(b->root().tasksList()->tasksContainer()->defaultTask(), heldDefault);
    EXPECT_EQ(heldDefault->parent(), b->root().tasksList()->tasksContainer().get());
    ASSERT_EQ(b->root().tasksList()->pomodorosContainer().get(), heldRecords);
    ASSERT_EQ(heldRecords->childItems().size(), 2u);
    for (const auto& record : heldRecords->childItems())
        EXPECT_EQ(record->parent(), heldRecords);
    EXPECT_NE(heldRecords->countedPomodoroAt(1), nullptr);

    recordOn(*b, 1.7e9 + 7200);
    b->addTask("second");
    nextSecond();
    ASSERT_EQ(b->sync(), "finish");
    nextSecond();
    ASSERT_EQ(a->sync(), "finish");
    EXPECT_EQ(a->tasks(), b->tasks());
    EXPECT_EQ(a->root().tasksList()->pomodorosContainer()->childItems().size(), 3u);
}

// Each end of a sync stored its markers with six saves of the defaults file, and each save flushed
// the file and its folder on the main thread. One save holds them all, and a new read of the file
// finds every one.
TEST_F(TwoDevicesTest, EachSyncEndSavesTheDefaultsOnceWithEveryMarker) {
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("first");
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(codeOf(b->login(email, kPassword)), -1);
    struct Step {
        const char* name;
        CloudDevice& device;
        std::function<void()> before;
    } steps[] = {
        {"an upload where there is no copy", *a, {}},
        {"a new device's take", *b, {}},
        {"an upload of an edit", *b, [&] { b->addTask("second"); }},
        {"a take of the other device's upload", *a, {}},
        {"a sync with nothing to do", *a, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.before) step.before();
        nextSecond();
        FileReplacements saves(step.device.defaults().path());
        ASSERT_EQ(step.device.sync(), "finish");
        EXPECT_EQ(saves.take(), 1);

        const UserDefaults reread(step.device.defaults().path());
        const ZKAWSServerSide& side = step.device.serverSide();
        EXPECT_TRUE(reread.boolForKey(ZKTreeItemNetworkStorage::kDidSyncAfterLastLoginKey));
        EXPECT_EQ(reread.objectForKey("versionNumber_zip").toUInt64(), side.lastLoadedVersion());
        EXPECT_EQ(reread.objectForKey("dataHash_zip").toUInt64(), side.lasLoadedServerDataHash());
        const Value held{Value::Array{Value(static_cast<unsigned long long>(side.lastLoadedVersion())),
                                      Value(static_cast<unsigned long long>(side.lasLoadedServerDataHash()))}};
        const Value::Array copies = reread.arrayForKey("heldCopies_zip").value_or(Value::Array{});
        EXPECT_NE(std::find(copies.begin(), copies.end(), held), copies.end());
        EXPECT_EQ(reread.doubleForKey(ZKAWSServerSide::kSyncTimeStampKey), side.lastSyncTimeStamp());
        EXPECT_GT(side.lastSyncTimeStamp(), 0);
        EXPECT_EQ(reread.stringForKey(ZKAWSServerSide::kEntityTagKey).value_or(""), side.entityTag());
    }
    EXPECT_EQ(a->tasks(), b->tasks());
}

// The tasks a sync brings are shown or hidden by the search as after any other change: those of a
// new device's first sync, and the renamed and added ones of a sync that merges.
TEST_F(TwoDevicesTest, TheSearchShowsTheTasksEachSyncBringsAsItMatchesThem) {
    auto a = makeDevice();
    auto b = makeDevice();
    b->root().tasksList()->tasksContainer()->setFilteredString("keep");
    auto shown = [&] {
        std::vector<std::string> titles;
        for (const auto& task : b->root().tasksList()->tasksContainer()->filteredActiveTasksArray())
            titles.push_back(task->title());
        return sortedList(std::move(titles));
    };
    a->addTask("keep one");
    a->addTask("drop two");
    ASSERT_EQ(logInAndSync(*a), "finish");
    ASSERT_EQ(logInAndSync(*b), "finish");
    EXPECT_EQ(shown(), "keep one");

    a->renameTask("keep one", "dropped one");
    a->renameTask("drop two", "keep two");
    a->addTask("keep three");
    b->addTask("keep four");
    nextSecond();
    ASSERT_EQ(a->sync(), "finish");
    nextSecond();
    ASSERT_EQ(b->sync(), "finish"); // merges A's changes with its own
    EXPECT_NE(b->tasks().find("dropped one"), std::string::npos);
    EXPECT_EQ(shown(), "keep four,keep three,keep two");
}

// What the task list shows after a sync that merges another device's adds, deletes, completions,
// renames and tags under a search: the same as the list shows once brought up to date outside any
// batch, whether the sync ran alone or inside a batch of the list's own.
TEST_F(TwoDevicesTest, TheListShownAfterAMergingSyncIsTheOneItsOwnRefreshShows) {
    const std::string account = email;
    for (const bool insideABatch : {false, true}) {
        SCOPED_TRACE(insideABatch ? "inside a batch" : "alone");
        email = (insideABatch ? "batch." : "alone.") + account;
        service.addAccount(email, MD5Digest(kPassword));
        auto a = makeDevice();
        auto b = makeDevice();
        const auto taskOf = [](CloudDevice& device, const std::string& title) {
            for (const auto& child : device.root().tasksList()->tasksContainer()->childItems())
                if (auto task = std::dynamic_pointer_cast<KTTask>(child); task && task->title() == title) return task;
            return std::shared_ptr<KTTask>();
        };
        const auto shown = [&] {
            KTTasksContainer& tasks = *b->root().tasksList()->tasksContainer();
            std::string text = "listed:";
            for (const auto& task : tasks.filteredActiveTasksArray())
                text += " " + task->title();
            text += " | hidden:";
            for (const auto& child : tasks.childItems())
                if (child->isHidden()) text += " " + child->title();
            const auto selected = tasks.selectedTaskId();
            const auto task = selected ? tasks.taskByID(*selected) : nullptr;
            text += " | selected: " + (task ? task->title() : "none");
            text += " | done:";
            for (const auto& section : tasks.completedTasksSectionsArray())
                for (const auto& done : section.tasks)
                    text += " " + done->title();
            text += " | tags:";
            for (const auto& child : tasks.childItems())
                if (auto tagged = std::dynamic_pointer_cast<KTTask>(child))
                    for (const std::string& tag : tagged->cachedVisibleTagsArray())
                        text += " " + tagged->title() + "=" + tag;
            return text;
        };
        for (const char* title : {"keep one", "keep two", "drop three", "keep four"})
            a->addTask(title);
        ASSERT_EQ(logInAndSync(*a), "finish");
        ASSERT_EQ(logInAndSync(*b), "finish");
        KTTasksContainer& tasks = *b->root().tasksList()->tasksContainer();
        tasks.setFilteredString("keep");
        tasks.setSelectedTaskId(taskOf(*b, "keep one")->ID());

        taskOf(*a, "keep one")->setCompletionState(3);
        a->root().tasksList()->removeTasksArray({taskOf(*a, "keep two")});
        a->renameTask("drop three", "keep three");
        a->renameTask("keep four", "dropped four");
        taskOf(*a, "keep three")->addTag("red");
        a->addTask("keep five");
        a->engine().itemDidChange();
        b->addTask("keep six");
        nextSecond();
        ASSERT_EQ(a->sync(), "finish");
        nextSecond();
        std::string synced;
        if (insideABatch)
            tasks.performBatch([&] { synced = b->sync(); });
        else
            synced = b->sync();
        ASSERT_EQ(synced, "finish"); // merges A's changes with its own
        const std::string afterSync = shown();
        EXPECT_EQ(afterSync, "listed: keep six keep five keep three | hidden: dropped four Other | "
                             "selected: Other | done: keep one | tags: keep three=red");
        tasks.clearCache();
        EXPECT_EQ(afterSync, shown());
    }
}

// Another device's copy may hold a stray list: a copy of the task list's tag list (its id and
// class) among the filter presets. What the merge changed was told to the live tree by id, so the
// stray's change of its children was applied to the real list: a merging device kept only
// "No tags" and sent that up, a taking one lost its tags and the cloud lost them at its next sync,
// and a stray holding more tags than the real list threw out of the engine's callback.
struct StrayTagList {
    const char* name;
    bool localEdit;
    std::vector<std::string> strayTags;
};
const StrayTagList kStrayTagLists[] = {
    {"merged, an empty stray", true, {}},
    {"merged, more tags in the stray", true, {"x", "y", "z"}},
    {"taken, an empty stray", false, {}},
    {"taken, more tags in the stray", false, {"x", "y", "z"}},
};

void PrintTo(const StrayTagList& c, std::ostream* out) {
    *out << c.name;
}

class AStrayCopyOfTheTagListInTheCloud : public TwoDevicesTest,
                                         public testing::WithParamInterface<StrayTagList> {
  protected:
    // The account's copy as the store holds it, and its data version; null when it does not read.
    std::shared_ptr<KTLocalDataTreeItem> cloudTree(std::uint64_t* version = nullptr) {
        const std::string object = storedObject("pomodoroStorage4");
        const CloudBlob::Decoded stored = CloudBlob::decode(Value::Data(object.begin(), object.end()));
        if (stored.error) return nullptr;
        if (version) *version = stored.version;
        return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
            ZKTreeItemDictionary::itemWithData(stored.archive));
    }
};

TEST_P(AStrayCopyOfTheTagListInTheCloud, LosesNoTag) {
    const StrayTagList& c = GetParam();
    auto a = makeDevice();
    auto b = makeDevice();
    a->addTask("first");
    for (const char* tag : {"work", "home"})
        a->root().tasksList()->tagsContainer()->addTag(tag);
    a->engine().itemDidChange();
    ASSERT_EQ(logInAndSync(*a), "finish");
    ASSERT_EQ(logInAndSync(*b), "finish");
    ASSERT_EQ(tagsOf(b->root()), "No tags,home,work");

    // The cloud copy, one version on, with the stray among the presets.
    std::uint64_t version = 0;
    const std::shared_ptr<KTLocalDataTreeItem> cloud = cloudTree(&version);
    ASSERT_TRUE(cloud);
    auto stray = ZKTreeItem::create<HVTagsContainer>();
    stray->setID(cloud->tasksList()->tagsContainer()->ID());
    for (const std::string& tag : c.strayTags)
        stray->addTag(tag);
    HVFilterTemplateManager& presets = *cloud->filterTemplateManager();
    presets.beginLoading();
    ASSERT_TRUE(presets.addChild(stray));
    presets.endLoading();
    const Value::Data blob = CloudBlob::encode(cloud->toNSData().data, version + 1).blob;
    storeObject("pomodoroStorage4", std::string(blob.begin(), blob.end()));

    if (c.localEdit) a->addTask("on A");
    ASSERT_EQ(a->sync(), "finish");
    EXPECT_EQ(tagsOf(a->root()), "No tags,home,work");
    if (!c.localEdit) {
        a->addTask("on A, after the take");
        ASSERT_EQ(a->sync(), "finish");
    }
    nextSecond();
    ASSERT_EQ(b->sync(), "finish");
    EXPECT_EQ(tagsOf(b->root()), "No tags,home,work");
    EXPECT_EQ(b->tasks(), a->tasks());

    const std::shared_ptr<KTLocalDataTreeItem> uploaded = cloudTree();
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(tagsOf(*uploaded), "No tags,home,work");
    auto fresh = makeDevice();
    ASSERT_EQ(logInAndSync(*fresh), "finish");
    EXPECT_EQ(tagsOf(fresh->root()), "No tags,home,work");
}

INSTANTIATE_TEST_SUITE_P(Syncs, AStrayCopyOfTheTagListInTheCloud, testing::ValuesIn(kStrayTagLists));
