// A new device's first sync takes the server's tree into its live one, in a batch of the task
// container, its empty record list taking the read one whole; a device whose tree holds items
// takes it on a copy of its tree made apart, which the live tree is then brought to by what changed.
// The server's copy is outside input: what it repeats or names as this device's own items must
// leave the live tree whole.
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemChanges.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "platform/foundation/PropertyList.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/tasks/root/StoredLayouts.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/support/FakeScheduler.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

std::string bytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

ZKTreeItemPtr read(const std::string& archive) {
    return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
               archive, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
               KTLocalDataTreeItem::treeItemClass())
        .item;
}

// The take a sync makes into a tree that holds items: on a copy of the live tree as frozen, built
// apart, which the live tree is then brought to by what changed, in one batch of the task container.
void takeApart(KTLocalDataTreeItem& live, const ZKTreeItemPtr& taken) {
    const ZKTreeItemSnapshot::Ptr frozen = live.snapshot();
    const ZKTreeItemPtr mine = read(ZKTreeItemDictionary::toBinaryPropertyList(*frozen).bytes);
    ASSERT_TRUE(mine && taken);
    ZKTreeItemTakeOver::prepare(*taken);
    const ZKTreeItemPtr before = mine->copy();
    ZKTreeItemTakeOver::takeOverMatching(*mine, *taken);
    const ZKTreeItemChanges changes(*before, *mine, frozen.get());
    live.tasksList()->tasksContainer()->performBatch([&] { changes.applyTo(live, *mine); });
}

// Takes the copy into the live tree apart, and into a copy of the live tree in place; what the
// latter then stores, which the live tree must store too. One read serves both, as a read renames
// what the copy repeats afresh.
std::string takenApartAndInPlace(KTLocalDataTreeItem& live, const std::string& archive) {
    const ZKTreeItemPtr inPlace = read(bytes(live)), taken = read(archive);
    if (!inPlace || !taken) return "<unread>";
    const ZKTreeItemPtr again = taken->copy();
    ZKTreeItemTakeOver::prepare(*again);
    ZKTreeItemTakeOver::takeOverMatching(*inPlace, *again);
    takeApart(live, taken);
    return bytes(*inPlace);
}

// The dictionary of the item of that class, found first in a depth-first walk.
Value* storedItemOfClass(Value& value, const std::string& className) {
    if (value.isDictionary()) {
        Value::Dictionary& entries = value.mutableDictionary();
        if (const auto found = entries.find("className");
            found != entries.end() && found->second.isText() && found->second.text() == className)
            return &value;
        for (auto& [key, entry] : entries)
            if (Value* item = storedItemOfClass(entry, className)) return item;
    } else if (value.isArray()) {
        for (Value& entry : value.mutableArray())
            if (Value* item = storedItemOfClass(entry, className)) return item;
    }
    return nullptr;
}

// What is wrong with the tree: an item left loading (it would announce nothing, so its changes
// would never be saved), a child whose parent is another, an id two children hold (held items and
// their subtrees are not indexed by id, so theirs may repeat), a snapshot (what the next save writes) that stores
// another tree.
std::string faults(const ZKTreeItem& root) {
    std::string found =
        ZKTreeItemDictionary::toBinaryPropertyList(*root.snapshot()).bytes == bytes(root) ? "" : "snapshot; ";
    std::unordered_set<std::string> ids;
    std::function<void(const ZKTreeItem&, bool)> visit = [&](const ZKTreeItem& item, bool indexed) {
        if (item.isLoading()) found += "loading " + item.ID() + "; ";
        for (const auto& child : item.fastEnumerator()) {
            if (child->parent() != &item) found += "parent of " + child->ID() + "; ";
            if (indexed && !ids.insert(child->ID()).second) found += "twice " + child->ID() + "; ";
            visit(*child, indexed);
        }
        for (const ZKTreeItemClass::Key* key : item.zkClass().treeItemKeys())
            if (const Value held = key->get(item); held.isObject()) visit(*held.object(), false);
    };
    visit(root, true);
    return found;
}

TEST(ServerCopyTakeTest, RecordsOfRepeatedIdsTheDevicesOwnIdsOrAnotherClassLeaveTheLiveTreeWhole) {
    FakeScheduler scheduler;
    // The records' new ids, or "class:" and the class one is stored as.
    const std::vector<std::pair<const char*, std::vector<std::string>>> copies = {
        {"records repeating one id", {"same", "same"}},
        {"a record with the task container's id", {"KTTasksContainer"}},
        {"a record with the record container's id", {"KTPomodorosContainer"}},
        {"a record with the default task's id", {KTTask::defaultTaskID()}},
        {"a record with the task list's id", {"KTTasksList"}},
        {"a task among the records", {"class:KTTask"}},
        {"a task container among the records", {"class:KTTasksContainer"}},
    };
    for (const auto& [name, ids] : copies) {
        SCOPED_TRACE(name);
        const auto server = ZKTreeItem::create<KTLocalDataTreeItem>();
        KTPomodorosContainer& serverRecords = *server->tasksList()->pomodorosContainer();
        serverRecords.addPomodoro(serverRecords.pomodoroWith(1500, std::nullopt, 1.9e9));
        serverRecords.addPomodoro(serverRecords.pomodoroWith(1500, std::nullopt, 1.9e9 + 4000));
        server->tasksList()->addTaskWithTitle("from the server");
        Value stored = ZKTreeItemDictionary::toDictionary(*server);
        Value* records = storedItemOfClass(stored, "KTPomodorosContainer");
        ASSERT_TRUE(records);
        Value::Array& entries = records->mutableDictionary()["children"].mutableArray();
        ASSERT_EQ(entries.size(), 2u);
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i].rfind("class:", 0) == 0)
                entries[i].mutableDictionary()["className"] = Value(ids[i].substr(6));
            else
                entries[i].mutableDictionary()["id"] = Value(ids[i]);
        const std::string archive = PropertyList::encodeBinary(stored).bytes;
        for (const bool holdsItems : {false, true}) {
            SCOPED_TRACE(holdsItems ? "a device holding items" : "a new device");
            const auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
            KTTasksList& list = *live->tasksList();
            const std::shared_ptr<KTTasksContainer> tasks = list.tasksContainer();
            const std::shared_ptr<KTPomodorosContainer> liveRecords = list.pomodorosContainer();
            const std::shared_ptr<KTTask> other = tasks->defaultTask();
            if (holdsItems) {
                list.addTaskWithTitle("mine");
                liveRecords->addPomodoro(liveRecords->pomodoroWith(1500, std::nullopt, 1.8e9));
            }
            RecordingNotifier notifier;
            live->setEventsNotifier(&notifier);
            live->beginObservation();
            if (holdsItems) {
                EXPECT_EQ(bytes(*live), takenApartAndInPlace(*live, archive));
            } else {
                const ZKTreeItemPtr taken = read(archive);
                ASSERT_TRUE(taken);
                ZKTreeItemTakeOver::prepare(*taken);
                tasks->performBatch([&] { ZKTreeItemTakeOver::takeOverMatching(*live, *taken); });
            }
            scheduler.runPending();

            EXPECT_EQ(faults(*live), "");
            EXPECT_EQ(list.tasksContainer(), tasks);
            EXPECT_EQ(list.pomodorosContainer(), liveRecords);
            EXPECT_EQ(tasks->defaultTask(), other);
            EXPECT_EQ(other->parent(), tasks.get());
            ASSERT_EQ(liveRecords->totalChildsCount(), 2u);
            EXPECT_EQ(tasks->totalChildsCount(), 2u);

            const std::vector<std::pair<const char*, std::function<void()>>> edits = {
                {"edit a taken record",
                 [&] {
                     for (const auto& child : liveRecords->childItems())
                         if (auto record = std::dynamic_pointer_cast<KTPomodoro>(child))
                             return record->setCommonTimeInterval(60);
                 }},
                {"record an interval",
                 [&] {
                     liveRecords->addPomodoro(liveRecords->pomodoroWith(1500, std::nullopt, 1.9e9 + 9000));
                 }},
                {"delete a taken record", [&] { liveRecords->totalChildAtIndex(1)->deleteFromParent(); }},
                {"add a task", [&] { list.addTaskWithTitle("added"); }},
            };
            for (const auto& [what, edit] : edits) {
                SCOPED_TRACE(what);
                notifier.calls.clear();
                edit();
                scheduler.runPending();
                EXPECT_FALSE(notifier.calls.empty()) << "the edit is announced, so it is saved";
                EXPECT_EQ(faults(*live), "");
            }
            const ZKTreeItemPtr restarted = read(bytes(*live));
            ASSERT_TRUE(restarted);
            EXPECT_EQ(bytes(*restarted), bytes(*live));
            live->setEventsNotifier(nullptr);
        }
    }
}

// Another device's change taken into a tree that holds items, as a sync takes it, must leave the
// tree as a take in place leaves it (items, order, what a save writes), its containers kept.
TEST(ServerCopyTakeTest, ATakeBroughtOverByWhatChangedStoresWhatATakeInPlaceStores) {
    FakeScheduler scheduler;
    std::mt19937 random(60);
    const std::shared_ptr<KTLocalDataTreeItem> live = makeDesignScaleRoot({40, 400, 60});
    const ZKTreeItemPtr inPlace = read(bytes(*live));
    ASSERT_TRUE(inPlace);
    const std::shared_ptr<KTTasksContainer> tasks = live->tasksList()->tasksContainer();
    const std::shared_ptr<KTPomodorosContainer> records = live->tasksList()->pomodorosContainer();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto server = std::dynamic_pointer_cast<KTLocalDataTreeItem>(read(bytes(*live)));
        ASSERT_TRUE(server);
        changeOnePercent(*server, random, "theirs " + std::to_string(round));
        KTTasksList& list = *server->tasksList();
        const ZKTreeItemArray theirs = list.tasksContainer()->childItems();
        const auto task = [&](std::size_t at) { return std::static_pointer_cast<KTTask>(theirs.at(at)); };
        list.moveTasksWithIDSArrayUnderItem({task(3 + round)->ID()}, task(10 + round).get());
        list.removeTasksArray({task(20 + round)});
        list.addTaskWithTitle("added " + std::to_string(round));
        server->settings()->setRestTime(3 + round);
        const std::string archive = bytes(*server);

        takeApart(*live, read(archive));
        const ZKTreeItemPtr taken = read(archive);
        ASSERT_TRUE(taken);
        ZKTreeItemTakeOver::prepare(*taken);
        ZKTreeItemTakeOver::takeOverMatching(*inPlace, *taken);
        scheduler.runPending();

        EXPECT_EQ(faults(*live), "");
        EXPECT_EQ(bytes(*live), bytes(*inPlace));
        EXPECT_EQ(bytes(*live), archive);
        EXPECT_EQ(live->tasksList()->tasksContainer(), tasks);
        EXPECT_EQ(live->tasksList()->pomodorosContainer(), records);
    }
}


// What the timer screen and the reports read from the record container: the completed work per
// task, the order the counts walk, and the work recorded over all time.
std::string recordsShown(KTLocalDataTreeItem& root) {
    KTPomodorosContainer& records = *root.tasksList()->pomodorosContainer();
    std::vector<std::string> perTask;
    for (const auto& [task, list] : records.pomodorosArrayByTaskIdDictionary()) {
        std::string line = task + ":";
        for (const auto& record : list)
            line += " " + record->ID();
        perTask.push_back(line);
    }
    std::sort(perTask.begin(), perTask.end());
    std::string text;
    for (const std::string& line : perTask)
        text += line + "\n";
    text += "order:";
    for (std::size_t i = 0; i < records.totalChildsCount(); ++i)
        if (const KTPomodoro* record = records.countedPomodoroAt(i)) text += " " + record->ID();
    const std::shared_ptr<ZKTimeInterval> all = records.totalTimeInterval();
    if (all)
        text += "\nwork: " + std::to_string(records.completedPomodorosDurationInTimeInterval(*all)) + " in " +
                std::to_string(records.completedPomodorosCountInTimeInterval(*all));
    return text;
}

// Another device moved a record to another task, changed one's length and one's start: taken into
// a tree whose views were read already, the views follow as they do after a take in place.
TEST(ServerCopyTakeTest, TheRecordViewsFollowWhatATakeBroughtOverByWhatChangedChanged) {
    FakeScheduler scheduler;
    const std::shared_ptr<KTLocalDataTreeItem> live = makeDesignScaleRoot({40, 400, 61});
    const auto inPlace = std::dynamic_pointer_cast<KTLocalDataTreeItem>(read(bytes(*live)));
    ASSERT_TRUE(inPlace);
    const std::string shownBefore = recordsShown(*live); // read, so cached
    ASSERT_EQ(shownBefore, recordsShown(*inPlace));

    const auto server = std::dynamic_pointer_cast<KTLocalDataTreeItem>(read(bytes(*live)));
    ASSERT_TRUE(server);
    const ZKTreeItemArray theirs = server->tasksList()->pomodorosContainer()->childItems();
    std::vector<std::shared_ptr<KTPomodoro>> done;
    for (const auto& child : theirs)
        if (auto record = std::dynamic_pointer_cast<KTPomodoro>(child);
            record && record->completionState() == ZKTimerState::Completed && !record->isRest() &&
            record->parentTaskID())
            done.push_back(record);
    ASSERT_GE(done.size(), 3u);
    const std::string otherTask = *done[0]->parentTaskID();
    for (const auto& record : done)
        if (*record->parentTaskID() != otherTask) {
            record->setParentTaskID(otherTask);
            break;
        }
    done[1]->setCommonTimeInterval(done[1]->commonTimeInterval() + 60);
    done[2]->setStartTimeStamp(done.back()->startTimeStamp() + 7200);
    const std::string archive = bytes(*server);

    const ZKTreeItemPtr taken = read(archive), again = read(archive);
    ASSERT_TRUE(taken && again);
    ZKTreeItemTakeOver::prepare(*again);
    inPlace->tasksList()->tasksContainer()->performBatch(
        [&] { ZKTreeItemTakeOver::takeOverMatching(*inPlace, *again); });
    takeApart(*live, taken);
    scheduler.runPending();
    EXPECT_EQ(bytes(*live), bytes(*inPlace));
    EXPECT_NE(recordsShown(*inPlace), shownBefore);
    EXPECT_EQ(recordsShown(*live), recordsShown(*inPlace));
}

// A server copy whose default task is stored as a plain task: taken into a tree that holds
// items, by what changed as in place, the live default task the screens hold stays it.
TEST(ServerCopyTakeTest, ADefaultTaskStoredAsAPlainTaskLeavesTheLiveDefaultTask) {
    FakeScheduler scheduler;
    const auto server = ZKTreeItem::create<KTLocalDataTreeItem>();
    server->tasksList()->addTaskWithTitle("from the server");
    Value stored = ZKTreeItemDictionary::toDictionary(*server);
    Value* other = storedItemOfClass(stored, "KTDefaultTask");
    ASSERT_TRUE(other);
    other->mutableDictionary()["className"] = Value("KTTask");
    const std::string archive = PropertyList::encodeBinary(stored).bytes;

    const auto live = ZKTreeItem::create<KTLocalDataTreeItem>();
    live->tasksList()->addTaskWithTitle("mine");
    const std::shared_ptr<KTTasksContainer> tasks = live->tasksList()->tasksContainer();
    const std::shared_ptr<KTTask> held = tasks->defaultTask();
    const std::string inPlace = takenApartAndInPlace(*live, archive);
    scheduler.runPending();

    EXPECT_EQ(faults(*live), "");
    EXPECT_EQ(bytes(*live), inPlace);
    EXPECT_EQ(tasks->defaultTask(), held);
    EXPECT_EQ(held->parent(), tasks.get());
    EXPECT_TRUE(held->isDefaultTask());
}

// A copy that lists more items than the read allows is refused before they are made, wherever the
// list lies: read item by item, held by an item whose values are read whole, or below a root that
// reads its children itself (one without a storage version).
TEST(ServerCopyTakeTest, ACopyListingMoreItemsThanAllowedIsRefused) {
    using StoredLayouts::item;
    const Value::Array many(1000, Value(Value::Dictionary{}));
    const auto layout6 = [](Value records) {
        const Value tasks = item("KTTasksContainer", "KTTasksContainer", {item("KTDefaultTask", "KTDefaultTask")});
        return item("KTLocalDataTreeItem", "KTLocalDataTreeItem",
                    {StoredLayouts::settings(), item("KTTasksList", "KTTasksList", {tasks, std::move(records)})},
                    {{"versionNumber", 6}});
    };
    const Value timer = item("KTPomodoroTimer", "timer", many);
    const Value firstLayout = item(
        "ZKTreeItem", "root",
        {StoredLayouts::settings(),
         item("KTTasksList", "tasksList", {item("KTTask", "defaultTask", many), item("KTRoundManager", "roundManager")})});
    const struct {
        const char* name;
        Value root;
    } cases[] = {
        {"ReadItemByItem", layout6(item("KTPomodorosContainer", "KTPomodorosContainer", many))},
        {"OfAHeldItem", layout6(item("KTPomodorosContainer", "KTPomodorosContainer", {}, {{"timerObject", timer}}))},
        {"BelowARootThatReadsItsChildren", firstLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = PropertyList::encodeBinary(c.root).bytes;
        const auto read = [&](std::size_t maxItems) {
            return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(
                archive, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
                KTLocalDataTreeItem::treeItemClass(), maxItems);
        };
        EXPECT_TRUE(read(2000).item);
        const ZKTreeItemBinaryRead::Result refused = read(100);
        EXPECT_FALSE(refused.item);
        EXPECT_TRUE(refused.error);
    }
}

} // namespace
