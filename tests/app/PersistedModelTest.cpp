#include "app/model/ModelFactories.h"
#include "app/model/NetworkSyncStorage.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/KTAppSettings.h"
#include "shell/KTRootController.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/shell/ShellFakes.h"
#include "timer/KTPomodoroTimer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Counts the sync ends the storage reports.
class CountingRootController : public KTRootController {
  public:
    using KTRootController::KTRootController;
    void treeItemFailedSync() override {
        ++failedSyncs;
        KTRootController::treeItemFailedSync();
    }
    void treeItemFinishSync() override {
        ++finishedSyncs;
        KTRootController::treeItemFinishSync();
    }
    int failedSyncs = 0;
    int finishedSyncs = 0;
};

// The application's model on a private home, with virtual time from 09:00 UTC.
class PersistedModelTest : public ::testing::Test, public ShellNeighbourFakes {
  protected:
    static constexpr double t0 = 1'700'006'400 + 9 * 3600;

    PersistedModelTest() { Calendar::setTimeZoneOverride("UTC"); }
    ~PersistedModelTest() override {
        controller.reset();
        Calendar::setTimeZoneOverride(std::nullopt);
    }

    // A new controller over the documents folder, started as the application starts it.
    std::shared_ptr<CountingRootController> start() {
        auto made = std::make_shared<CountingRootController>(
            makeModelFactories(Paths::documents(), defaults),
            KTRootController::Services{audio, blocker, share, maker, application});
        made->firstConfigure();
        // The working copy is read on the storage's queue; its tree comes through the main loop.
        made->storage()->waitForWrites();
        scheduler.runPending();
        return made;
    }
    // The records in the working copy on disk.
    static std::size_t storedRecords() {
        auto stored = ZKTreeItemPlistFile::itemWithFileName<KTLocalDataTreeItem>("SANDBOX_ITEM_v_6",
                                                                                 Paths::documents());
        return stored ? stored->tasksList()->allPomodorosArray().size() : 0;
    }
    // The ids of the task container's children, stored or live.
    static std::vector<std::string> taskOrder(KTTasksList& tasks) {
        std::vector<std::string> ids;
        for (const auto& child : tasks.tasksContainer()->childItems())
            ids.push_back(child->ID());
        return ids;
    }
    static std::vector<std::string> storedTaskOrder() {
        auto stored = ZKTreeItemPlistFile::itemWithFileName<KTLocalDataTreeItem>("SANDBOX_ITEM_v_6",
                                                                                 Paths::documents());
        return stored ? taskOrder(*stored->tasksList()) : std::vector<std::string>{};
    }
    KTTasksList& list() const {
        return *static_cast<KTLocalDataTreeItem&>(*controller->mainItem()->item()).tasksList();
    }
    static std::string working() { return Paths::documents() + "/SANDBOX_ITEM_v_6.plist"; }
    // A change the user makes, saved at once (on disk when this returns, before any next start reads it).
    void saveAChange() {
        controller->settings()->setPomodoroLenght(controller->settings()->pomodoroLenght() + 1);
        controller->storage()->synchronizeNow();
        controller->storage()->waitForWrites();
        scheduler.runPending();
    }
    // A task with a recorded interval, saved.
    std::string storeATaskWithAnInterval() {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle("Write the report");
        list().tasksContainer()->addChild(task, 0);
        controller->timerViewControllerSetSelectedTaskID(task->ID());
        controller->timerViewControllerStartStopTimerButtonPressed();
        scheduler.advance(25 * 60 + 1);
        saveAChange();
        return task->ID();
    }

    TemporaryHome home;
    FakeScheduler scheduler{t0};
    FakeAlertPort alerts;
    UserDefaults defaults{home.path() + "/defaults.plist"};
    std::shared_ptr<CountingRootController> controller;
};

// The working copy is read on the storage's queue while the window is up. Until its tree arrived,
// a save wrote the tree made at start over the file, and what the user did on the timer screen went
// into that tree, which the loaded one then replaced.
TEST_F(PersistedModelTest, TimerScreenActionsBeforeTheDataArrivesAreHeldAndSavedWithIt) {
    controller = start();
    controller->settings()->setIsAutorepeatEnabled(false);
    const std::string stored = storeATaskWithAnInterval();
    controller.reset();
    const std::string bytes = readBytes(working());

    controller = std::make_shared<CountingRootController>(
        makeModelFactories(Paths::documents(), defaults),
        KTRootController::Services{audio, blocker, share, maker, application});
    controller->firstConfigure();
    ASSERT_TRUE(controller->isModelLoading());
    // The timer screen shows its idle state: no list, no timer, nothing to skip.
    EXPECT_FALSE(controller->tasksList());
    EXPECT_FALSE(controller->currentTimer());
    EXPECT_TRUE(controller->timerViewControllerShouldHideSkipButton());
    std::optional<bool> added;
    controller->timerViewControllerAddTaskWithTitle("Call the bank", [&](bool ok) { added = ok; });
    controller->timerViewControllerStartStopTimerButtonPressed();
    // A quit now writes nothing: the file still holds only what it held.
    controller->storage()->finishWrites(0);
    EXPECT_EQ(readBytes(working()), bytes);
    EXPECT_FALSE(added);

    scheduler.runPending(); // the tree arrives (the read ended within finishWrites)
    ASSERT_FALSE(controller->isModelLoading());
    EXPECT_EQ(added, true);
    ASSERT_TRUE(controller->currentTimer());
    EXPECT_EQ(controller->currentTimer()->completionState(), ZKTimerState::Running);
    const std::string selected = controller->timerViewControllerSelectedTaskID();
    EXPECT_EQ(controller->tasksList()->taskByID(selected)->localizedTitle, "Call the bank");

    scheduler.advance(NetworkSyncStorage::kSaveDelay); // the debounced save
    controller->storage()->waitForWrites();
    auto file = ZKTreeItemPlistFile::itemWithFileName<KTLocalDataTreeItem>("SANDBOX_ITEM_v_6", Paths::documents());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->tasksList()->taskByID(stored));
    ASSERT_TRUE(file->tasksList()->taskByID(selected));
    EXPECT_EQ(file->tasksList()->taskByID(selected)->title(), "Call the bank");
    EXPECT_EQ(file->tasksList()->timer()->completionState(), ZKTimerState::Running);
    EXPECT_GE(storedRecords(), 1u);
}

TEST_F(PersistedModelTest, RecordedWorkAndTaskSurviveANewStartFromTheWorkingCopy) {
    controller = start();
    ASSERT_FALSE(controller->isModelLoading());
    ASSERT_TRUE(controller->storage()->didLoadFromLocalStorage());
    auto& settings = *controller->settings();
    settings.setPomodoroLenght(25);
    settings.setIsAutorepeatEnabled(false);
    settings.setChronometrSoundEnabled(false);

    auto task = ZKTreeItem::create<KTTask>();
    task->setTitle("Write the report");
    task->setIsSyncingWithPomodoro(true);
    list().tasksContainer()->addChild(task, 0);
    controller->timerViewControllerSetSelectedTaskID(task->ID());
    controller->timerViewControllerStartStopTimerButtonPressed();
    ASSERT_EQ(controller->currentTimer()->completionState(), ZKTimerState::Running);
    scheduler.advance(25 * 60 + 1);
    ASSERT_EQ(controller->timerViewControllerTodayCompletedPomodoros(), 1u);

    // Logged out, a sync ends failed at once and stores the working copy.
    const int failedBefore = controller->failedSyncs;
    controller->storage()->synchronizeNow();
    EXPECT_EQ(controller->failedSyncs, failedBefore + 1);
    EXPECT_EQ(controller->finishedSyncs, 0);
    EXPECT_TRUE(std::filesystem::exists(Paths::documents() + "/SANDBOX_ITEM_v_6.plist"));

    controller.reset();
    controller = start();
    ASSERT_FALSE(controller->isModelLoading());
    const auto loaded = controller->tasksList()->taskByID(task->ID());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->localizedTitle, "Write the report");
    EXPECT_EQ(controller->timerViewControllerSelectedTaskID(), task->ID());
    // An interval that ended by itself is no user change, so the copy may hold it still running:
    // the first tick completes it again into the same record.
    scheduler.advance(0.5);
    EXPECT_EQ(controller->timerViewControllerTodayCompletedPomodoros(), 1u);
    EXPECT_EQ(controller->settings()->pomodoroLenght(), 25u);
}

TEST_F(PersistedModelTest, HidingTheDefaultTaskMovesTheSelectionOffIt) {
    controller = start();
    auto task = ZKTreeItem::create<KTTask>();
    task->setTitle("Plan the week");
    task->setIsSyncingWithPomodoro(true);
    list().tasksContainer()->addChild(task, 0);
    const std::string defaultId = list().tasksContainer()->defaultTask()->ID();
    controller->timerViewControllerSetSelectedTaskID(defaultId);
    ASSERT_EQ(controller->timerViewControllerSelectedTaskID(), defaultId);

    controller->settings()->setIsDefaultTaskVisible(false);
    EXPECT_EQ(controller->timerViewControllerSelectedTaskID(), task->ID());
}

TEST_F(PersistedModelTest, TheTimerScreenAddsATaskThroughTheListsFilterCheck) {
    controller = start();
    list().tasksContainer()->filterObject()->setDueDateFiltrationOption(HVFilterObject::DueOnDay);
    std::vector<bool> answers;
    controller->timerViewControllerAddTaskWithTitle("Refused", [&](bool added) { answers.push_back(added); });
    alerts.answer(1);
    controller->timerViewControllerAddTaskWithTitle("Call the bank",
                                                    [&](bool added) { answers.push_back(added); });
    alerts.answer(0);

    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    const auto all = list().tasksContainer()->allTasksArrayWithoutOther();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->title(), "Call the bank");
    EXPECT_EQ(controller->timerViewControllerSelectedTaskID(), all[0]->ID());
}

TEST_F(PersistedModelTest, TheExportIsWrittenAndAFailedWriteGivesItsError) {
    controller = start();
    std::vector<std::optional<std::string>> results;
    const auto save = [&](const std::string& path) {
        controller->tasksList()->saveInCSVAtPath(
            path, [&](std::optional<std::string> error) { results.push_back(std::move(error)); });
    };
    const std::string written = home.path() + "/Trellune.csv";
    save(written);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::nullopt);
    EXPECT_EQ(readBytes(written), list().csvText());

    // The export used to fail without a word.
    const std::string unwritable = home.path() + "/missing/Trellune.csv";
    save(unwritable);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[1].has_value());
    EXPECT_NE(results[1]->find(unwritable), std::string::npos) << *results[1];
}

// Without an account service a log-in, sign-up or password request never answered, and its
// screen waited for good.
TEST_F(PersistedModelTest, WithoutAnAccountServiceEveryAccountRequestAnswersAtOnceThatItCannot) {
    controller = start();
    auto* storage = dynamic_cast<NetworkSyncStorage*>(controller->storage());
    ASSERT_NE(storage, nullptr);
    ZKNetworkUserSessionProtocol& session = storage->engine();
    const std::vector<std::pair<const char*, std::function<void(ZKNetworkUserSessionProtocol::Completion)>>>
        requests = {
            {"log in", [&](auto done) { session.loginWithEmail("a@b.cd", "secret12", done); }},
            {"sign up", [&](auto done) { session.signUpWithEmail("a@b.cd", "Ann", "secret12", false, done); }},
            {"restore", [&](auto done) { session.resetPasswordWithEmail("a@b.cd", done); }},
            {"change", [&](auto done) { session.changePasswordFrom("secret12", "secret34", done); }},
        };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        std::vector<std::string> answers;
        request([&](bool success, const std::optional<ZKError>& error) {
            answers.push_back(success ? "success" : error ? error->message : "failed without error");
        });
        scheduler.advance(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find("No account service"), std::string::npos) << answers[0];
        EXPECT_FALSE(session.isLogin());
    }
}

TEST_F(PersistedModelTest, ARequestedSyncWhileLoggedOutEndsFailedWithoutStarting) {
    controller = start();
    scheduler.advance(1);
    const int failedBefore = controller->failedSyncs;
    controller->storage()->synchronize();
    scheduler.advance(0.1);
    EXPECT_EQ(controller->failedSyncs, failedBefore + 1);
    EXPECT_EQ(controller->finishedSyncs, 0);
}

// A resume made with the round button was not on disk 5 s later: edits reached the working copy
// only with a sync, and none comes while logged out, so a kill found the interval paused again.
TEST_F(PersistedModelTest, EveryChangeOfTheTimerIsInTheWorkingCopyWithinTwoSeconds) {
    controller = start();
    controller->settings()->setPomodoroLenght(25);
    auto state = [&] {
        controller->storage()->waitForWrites(); // what was handed to the writer in time
        auto fresh = start();                   // a new start reads the working copy
        return fresh->currentTimer()->completionState();
    };
    controller->timerViewControllerStartStopTimerButtonPressed();
    scheduler.advance(180);
    controller->timerViewControllerStartStopTimerButtonPressed();
    ASSERT_EQ(controller->currentTimer()->completionState(), ZKTimerState::Paused);
    scheduler.advance(2);
    EXPECT_EQ(state(), ZKTimerState::Paused);

    controller->timerViewControllerStartStopTimerButtonPressed();
    ASSERT_EQ(controller->currentTimer()->completionState(), ZKTimerState::Running);
    scheduler.advance(2);
    EXPECT_EQ(state(), ZKTimerState::Running);
}

// Intervals that auto-repeat recorded never reached the disk at the quit: the quit's save asked
// whether the user had acted, and an automatic continuation is no user action.
TEST_F(PersistedModelTest, TheQuitStoresTheIntervalsAutoRepeatRecorded) {
    controller = start();
    auto& settings = *controller->settings();
    settings.setPomodoroLenght(25);
    settings.setRestTime(5);
    settings.setIsAutorepeatEnabled(true);
    settings.setChronometrSoundEnabled(false);
    controller->timerViewControllerStartStopTimerButtonPressed();
    scheduler.advance(2);
    const std::size_t before = list().allPomodorosArray().size();
    // Work, rest and work again, then up to the tick that records the next interval.
    scheduler.advance(55 * 60 - 10);
    const std::size_t recordedBefore = list().allPomodorosArray().size();
    for (int tick = 0; tick < 40 && list().allPomodorosArray().size() == recordedBefore; ++tick)
        scheduler.advance(0.5);
    const std::size_t recorded = list().allPomodorosArray().size();
    ASSERT_GT(recorded, recordedBefore);
    ASSERT_GE(recorded, before + 3);
    // Too recent for the debounced save: only the quit's own save can store it.
    controller->storage()->waitForWrites();
    ASSERT_LT(storedRecords(), recorded);

    // The quit: logged out, its sync ends failed at once, and the application waits for the writer.
    controller->storage()->synchronizeNow();
    controller->storage()->waitForWrites();
    EXPECT_EQ(storedRecords(), recorded);
}

// A link followed at once by SIGTERM lost its effect: its action waited for a sync and ran after
// the quit's save.
TEST_F(PersistedModelTest, ALinkWaitingForASyncActsBeforeTheQuitsSave) {
    controller = start();
    controller->handleWidgetActionAfterSync("start-work");
    ASSERT_NE(controller->currentTimer()->completionState(), ZKTimerState::Running);
    controller->synchronizeForQuit();
    controller->storage()->finishWrites(0); // as the quit ends, before the next start reads the file
    EXPECT_EQ(start()->currentTimer()->completionState(), ZKTimerState::Running);
}

// A copy a newer version wrote (version 7) loaded, and the next save dropped the keys this version
// cannot read while still calling the file version 7.
TEST_F(PersistedModelTest, ACopyANewerVersionWroteIsOpenReadOnly) {
    controller = start();
    const std::string taskId = storeATaskWithAnInterval();
    controller.reset();
    PropertyList::ReadResult read = PropertyList::readFile(working());
    ASSERT_TRUE(read.value);
    read.value->mutableDictionary()["versionNumber"] = Value(std::int64_t(7));
    read.value->mutableDictionary()["aKeyOfVersion7"] = Value("kept");
    ASSERT_FALSE(PropertyList::writeBinaryFile(working(), *read.value));
    const std::string bytes = readBytes(working());

    controller = start();
    ASSERT_TRUE(controller->tasksList()->taskByID(taskId));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_NE(alerts.shown()[0].informativeText.find(working()), std::string::npos);
    EXPECT_NE(alerts.shown()[0].message.find("newer version"), std::string::npos);
    saveAChange();
    EXPECT_EQ(readBytes(working()), bytes);
}

// What a start makes of a working copy damaged by a change of bytes, and where the bytes it read
// are kept once the next change is saved.
struct Damage {
    const char* name;
    std::string from, to; // the first `from` in the file becomes `to`; none: the tasks under another key
    const char* keptAs;   // the suffix of the file that holds the damaged bytes afterwards
};

// The stored tree with the key of the task container's list damaged, as when its key reference
// names another string: the tasks are in the file but load as an empty list.
std::string withTasksUnderAnotherKey(const std::string& bytes) {
    PropertyList::ParseResult parsed = PropertyList::parse(bytes);
    std::function<void(Value&)> damage = [&](Value& item) {
        if (item["className"].text() == "KTTasksContainer") {
            Value::Dictionary& container = item.mutableDictionary();
            container["isExpanded"] = container["children"];
            container.erase("children");
            return;
        }
        if (item["children"].isArray())
            for (Value& child : item.mutableDictionary()["children"].mutableArray())
                damage(child);
    };
    damage(*parsed.value);
    return PropertyList::encodeBinary(*parsed.value).bytes;
}

class DamagedWorkingCopy : public PersistedModelTest, public ::testing::WithParamInterface<Damage> {
  protected:
    // Stored by two starts, so that a whole ".previous" exists.
    void storeFixture() {
        controller = start();
        storeATaskWithAnInterval();
        controller = start();
        saveAChange();
    }
    // The files beside the working copy, "suffix:same" when one holds `bytes`, else "suffix:other".
    static std::vector<std::string> keptBeside(const std::string& bytes) {
        std::vector<std::string> kept;
        const std::string working = "SANDBOX_ITEM_v_6.plist";
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documents())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(working, 0) != 0 || name == working) continue;
            const std::string suffix = name.substr(working.size(), name.find('-') == std::string::npos
                                                                        ? std::string::npos
                                                                        : name.find('-') + 1 - working.size());
            kept.push_back(suffix + (readBytes(entry.path().string()) == bytes ? ":same" : ":other"));
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
};

// A copy that still parsed lost its settings, its task list or its records and the next save wrote
// the reduced tree over the only copy.
TEST_P(DamagedWorkingCopy, TheBytesReadAreKeptAndTheRunningTreeIsWhole) {
    const Damage& d = GetParam();
    storeFixture();
    const std::string previous = readBytes(working() + ".previous");
    controller.reset();
    std::string bytes = readBytes(working());
    if (d.from.empty()) {
        bytes = withTasksUnderAnotherKey(bytes);
    } else {
        const std::size_t at = bytes.find(d.from);
        ASSERT_NE(at, std::string::npos) << d.from;
        bytes.replace(at, d.from.size(), d.to);
    }
    writeBytes(working(), bytes);

    controller = start();
    ASSERT_TRUE(controller->settings());
    ASSERT_TRUE(controller->currentTimer());
    saveAChange();

    // Only a copy that loaded whole takes the place of the one kept before it.
    std::vector<std::string> expected{std::string(d.keptAs) + ":same"};
    if (std::string(d.keptAs) != ".previous") expected.push_back(".previous:other");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keptBeside(bytes), expected);
    if (std::string(d.keptAs) != ".previous") {
        EXPECT_EQ(readBytes(working() + ".previous"), previous);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedWorkingCopy,
    ::testing::Values(Damage{"SharedChildrenKey", "children", "childrem", ".broken-"},
                      Damage{"TaskListClass", "KTTasksList", "KTTasksLisT", ".broken-"},
                      Damage{"IntervalContainerId", "KTPomodorosContainer", "KTPomodorosContaineR", ".broken-"},
                      Damage{"TasksUnderAnotherKey", "", "", ".partial-"},
                      // Rebuilt in place as the classes the root gives them: nothing is lost.
                      Damage{"SettingsClass", "KTAppSettings", "KTAppSettingT", ".previous"},
                      Damage{"TaskClass", "\x56KTTask", "\x56KTTasq", ".previous"},
                      Damage{"TaskTitle", "Write the report", "Write the rep0rt", ".previous"}),
    [](const auto& info) { return std::string(info.param.name); });

// A dragged task moved while the tree counted as loading: no change was announced, so neither the
// debounced save nor the quit wrote the new order.
TEST_F(PersistedModelTest, ADraggedTaskOrderReachesTheDisk) {
    controller = start();
    std::vector<std::shared_ptr<KTTask>> tasks;
    for (const char* title : {"A", "B", "C"}) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        list().tasksContainer()->addChild(task, 0);
        tasks.push_back(task);
    }
    scheduler.advance(2);
    controller->storage()->waitForWrites();
    ASSERT_EQ(storedTaskOrder(), taskOrder(list()));
    list().moveTasksToTaskAboveFlag(tasks[2], tasks[0], false);
    ASSERT_NE(storedTaskOrder(), taskOrder(list()));
    scheduler.advance(2);
    controller->storage()->waitForWrites();
    EXPECT_EQ(storedTaskOrder(), taskOrder(list()));
}

// A change made after the quit's own save (the tick recording an interval while the quit waits for
// the widget) armed the debounced save, which never ran once the loop had ended.
TEST_F(PersistedModelTest, TheQuitsLastStepWritesAChangeMadeAfterItsSave) {
    controller = start();
    controller->storage()->synchronizeNow(); // the quit's sync, failed at once while logged out
    controller->storage()->waitForWrites();
    auto task = ZKTreeItem::create<KTTask>();
    task->setTitle("late");
    list().tasksContainer()->addChild(task, 0);
    controller->storage()->finishWrites(0);
    EXPECT_EQ(storedTaskOrder(), taskOrder(list()));
}

} // namespace
