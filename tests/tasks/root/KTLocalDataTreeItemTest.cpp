/*
 * Exercises how the root of the task tree is built, recognised by version, loaded, saved and kept
 * in step with its own parts. Plain tests start from a fresh root; the others take a stored
 * dictionary from the layout helpers, often damage it at one chosen place, and load it either into
 * a new root or over an existing one. Several go through a real property list file in a temporary
 * folder, so that reading, loading and saving are checked as a cycle. A parameterised test at the
 * end runs the same timer session over each stored layout. Observation has to begin before a
 * change is expected to travel from one part of the tree to another.
 */
#include "tasks/KTLocalDataTreeItem.h"

#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/PropertyList.h"
#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterTemplate.h"
#include "tasks/HVFilterTemplateManager.h"
#include "tasks/KTDefaultTask.h"
#include "tasks/KTTasksList.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/root/StoredLayouts.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace StoredLayouts;

namespace {

// GoogleTest builds this fixture anew for each test, so no file, environment value or clock
// reading carries over from one to the next.
class RootTest : public ::testing::Test {
  protected:
    // Must stay declared before `homeVariable`: members are initialised in declaration order, and
    // that one's initialiser reads this folder's path.
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    // Stands in for time, which moves only when a test advances it; the timer test relies on this
    // when it compares start times exactly.
    FakeScheduler scheduler;
};

// Keeps tree order and repeats, so a comparison with a list checks the order too, and a size check
// can reveal an id held twice.
std::vector<std::string> childIDs(const ZKTreeItem& item) {
    std::vector<std::string> ids;
    for (const auto& child : item.childItems())
        ids.push_back(child->ID());
    return ids;
}

// Builds a root with no `versionNumber`, so its version has to be worked out from the class name
// and the child ids. The children all have the plain item class, which leaves their ids as the
// only thing that tells them apart.
Value rootWithChildren(const char* className, std::vector<const char*> ids) {
    Array children;
    for (const char* id : ids)
        children.push_back(item("ZKTreeItem", id));
    return Value(Dictionary{{"className", className}, {"children", children}});
}

// The current layout with the entry added to the children of the item at that path of child
// positions (none: the root itself).
Value withEntryAt(std::initializer_list<std::size_t> path, Value entry) {
    // Works on a fresh layout at each call, so cases can't affect one another. A path is followed
    // from the root: {2, 0, 0} goes to the task list, then its task container, then the first task
    // in it, while {3} stops at the template manager.
    Value root = layout(6);
    Value* at = &root;
    for (std::size_t i : path)
        at = &at->mutableDictionary()["children"].mutableArray()[i];
    // Appending puts the entry after the siblings already stored. A repeated id is therefore the
    // second copy met when reading in order, and the positions used to reach the existing items
    // stay the same.
    at->mutableDictionary()["children"].mutableArray().push_back(std::move(entry));
    return root;
}

} // namespace

// Pins the order as well as the ids, and that the task list's callback is this very root rather
// than an equal one.
TEST_F(RootTest, NewRootHoldsItsFourChildrenInOrder) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    EXPECT_EQ(root->ID(), "KTLocalDataTreeItem");
    EXPECT_EQ(root->versionNumber(), 6);
    EXPECT_EQ(childIDs(*root), (std::vector<std::string>{"HVAppSettings", "settings", "KTTasksList",
                                                         "HVFilterTemplateManager"}));
    EXPECT_EQ(root->tasksList()->callBack(), root.get());
}

// Each row gives a dictionary and the version that must be read from it. A written version wins,
// as in the row with 3. Without one, the shape decides: `settings` with `tasksList` is 1 under the
// plain item class but 10 under the root's own class, `settings` with `KTTasksList` is 2, and
// adding `HVAppSettings` makes it 3. An empty child list gives 3, a missing one the largest
// integer, and an empty value the current 6.
TEST_F(RootTest, StoredLayoutIsRecognised) {
    const char* own = "KTLocalDataTreeItem";
    struct Case {
        Value dictionary;
        std::optional<std::int64_t> version; // none: refused
    } cases[] = {
        {Value(), 6},
        {Value(Dictionary{{"versionNumber", 3},
                          {"children", Array{item("X", "HVFilterTemplateManager")}},
                          {"className", own}}),
         3},
        {rootWithChildren("ZKTreeItem", {"settings", "tasksList"}), 1},
        {rootWithChildren(own, {"settings", "tasksList"}), 10},
        {rootWithChildren(own, {"settings", "KTTasksList"}), 2},
        {rootWithChildren(own, {"HVAppSettings", "settings", "KTTasksList"}), 3},
        {rootWithChildren(own, {"HVFilterTemplateManager"}), 4},
        {rootWithChildren(own, {}), 3},
        {Value(Dictionary{{"className", own}}), INT64_MAX},
        {rootWithChildren(own, {"foo"}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dictionary.debugDescription());
        if (c.version) {
            EXPECT_EQ(KTLocalDataTreeItem::dictionaryVersion(c.dictionary), *c.version);
            continue;
        }
        // Written out instead of using EXPECT_THROW because the message is checked as well as the
        // type. The failure line is reached only when the call returns normally.
        try {
            KTLocalDataTreeItem::dictionaryVersion(c.dictionary);
            ADD_FAILURE() << "no exception";
        } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
            EXPECT_EQ(std::string(failure.what()), "No version");
        }
    }
}

// Archiving changes the live root too: a root set to 5 writes 6 and afterwards reports 6 itself.
// Code that archives a tree can't count on its version number being left alone.
TEST_F(RootTest, ArchiveIsStampedWithTheCurrentVersion) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->setVersionNumber(5);
    auto archived = ZKTreeItemDictionary::dictionaryFromData(root->toNSData().data);
    ASSERT_TRUE(archived);
    EXPECT_EQ((*archived)["versionNumber"].toInt64(), 6);
    EXPECT_EQ(root->versionNumber(), 6);
}

// The answer depends on the item, the property and the timer's state together. `startTimeStamp` is
// refused for the idle timer and accepted once it has started, `duration` is accepted even while
// idle, and the same property name on the settings item is accepted as well.
TEST_F(RootTest, WidgetShareSkipsOnlyTheIdleTimersStart) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    auto timer = root->tasksList()->timer();
    EXPECT_FALSE(
        KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(timer.get(), "startTimeStamp"));
    EXPECT_TRUE(KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(timer.get(), "duration"));
    root->tasksList()->tick();
    timer->start();
    EXPECT_TRUE(
        KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(timer.get(), "startTimeStamp"));
    EXPECT_TRUE(KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(root->settings().get(),
                                                                                 "startTimeStamp"));
}

TEST_F(RootTest, GlobalTagsReachTheTemplatesSilently) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->beginObservation();
    auto preset = ZKTreeItem::create<HVFilterTemplate>();
    preset->setNeedsReloading(false);
    root->filterTemplateManager()->addChild(preset);
    // Adding the preset may itself mark the manager, so the flag is cleared here; the later check
    // then sees only what the new tag did.
    root->filterTemplateManager()->setModified(false);
    auto tags = root->tasksList()->tagsContainer();
    tags->addTag("Work");
    EXPECT_TRUE(preset->containsTag("Work"));
    EXPECT_FALSE(root->filterTemplateManager()->modified());
    // Excluding a tag in the task filter is no change of the global list.
    root->tasksList()->tasksContainer()->loadOrCreateFilterObject();
    // The filter is a second holder of tag names. Adding and removing "Work" here must leave the
    // preset's tag in place, and only the removal from the tags container further down may take it
    // away.
    auto& filter = *root->tasksList()->tasksContainer()->filterObject();
    filter.addTag("Work");
    filter.removeTagByName("Work");
    EXPECT_TRUE(preset->containsTag("Work"));
    tags->removeTagByName("Work");
    EXPECT_FALSE(preset->containsTag("Work"));
}

// A new root has no task but the default one, so the active list goes from one entry to none
// purely through the setting. Observation is started first because the change reaches the
// container that way.
TEST_F(RootTest, SettingsChangesReachTheTaskList) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->beginObservation();
    auto container = root->tasksList()->tasksContainer();
    root->settings()->setIsDefaultTaskVisible(true);
    ASSERT_EQ(container->allActiveTasksArray().size(), 1u);
    root->settings()->setIsDefaultTaskVisible(false);
    EXPECT_TRUE(container->allActiveTasksArray().empty());
}

TEST_F(RootTest, UnreadableLayoutsFailBeforeAnyChange) {
    // Three ways to be refused: a shape recognised as version 10, the same version written
    // outright, and a child id that yields no version at all.
    for (const Value& stored : {rootWithChildren("KTLocalDataTreeItem", {"settings", "tasksList"}),
                                Value(Dictionary{{"versionNumber", 10}, {"children", Array{}}}),
                                rootWithChildren("KTLocalDataTreeItem", {"foo"})}) {
        auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
        // The root is filled from a readable layout first, so there is content that a half-done
        // load could damage.
        root->configureWithDictionary(layout(6), {});
        const Value before(ZKTreeItemDictionary::toDictionary(*root));
        EXPECT_THROW(root->configureWithDictionary(stored, {}), ZKTreeItem_Exception_ConfigurationFailed);
        EXPECT_THROW(KTLocalDataTreeItem::itemWithDictionary(stored),
                     ZKTreeItem_Exception_ConfigurationFailed);
        // Compares the whole stored form with the one taken before the attempts. This holds only
        // if the refusal comes before the load touches its first item, so a new check in the load
        // belongs ahead of its changes.
        EXPECT_EQ(Value(ZKTreeItemDictionary::toDictionary(*root)), before);
    }
}

// Stored files from other devices and older versions: one stray entry loses only itself, a root
// whose own list is unusable is still refused (the sync cache sets the file aside).
TEST_F(RootTest, StrayEntriesInAStoredFileAreSkipped) {
    const Value strayList = item("KTTasksList", "stray-list");
    // Replaces the whole third child with a bare list of the same id. The list is present and
    // recognisable but has neither of its containers, which is what makes the root unusable, in
    // contrast to the same kind of empty list added as a stray.
    Value ownListEmpty = layout(6);
    ownListEmpty.mutableDictionary()["children"].mutableArray()[2] = item("KTTasksList", "KTTasksList");
    Value emoji = layout(6);
    emoji.mutableDictionary()["children"]
        .mutableArray()[2]
        .mutableDictionary()["children"]
        .mutableArray()[0]
        .mutableDictionary()["children"]
        .mutableArray()[0]
        .mutableDictionary()["title"] = "Write \U0001F600";
    struct Case {
        const char* name;
        Value stored;
        bool readable;
        // Rows that name no title expect the first task to come through unchanged; only the cut
        // emoji row overrides this.
        const char* title = "Write";
        // Cuts the emoji's surrogate pair in half in the written file.
        bool cutPair = false;
    } cases[] = {
        {"empty list in the template manager", withEntryAt({3}, strayList), true},
        {"empty list in the task container", withEntryAt({2, 0}, strayList), true},
        {"empty list in a task", withEntryAt({2, 0, 0}, strayList), true},
        {"empty list in the root", withEntryAt({}, strayList), true},
        {"the root's own list empty", ownListEmpty, false},
        {"title with half a surrogate pair", emoji, true, "Write \uFFFD!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.path() + "/stored.plist";
        // Encoded in memory rather than written directly, so that the bytes can be altered before
        // they reach the file.
        std::string bytes = PropertyList::encodeBinary(c.stored).bytes;
        if (c.cutPair) {
            // The emoji is stored as the big-endian UTF-16 pair D83D DE00. The length 4 is given
            // because the last byte is zero and would otherwise end the string early.
            const std::size_t low = bytes.find(std::string("\xD8\x3D\xDE\x00", 4));
            ASSERT_NE(low, std::string::npos);
            bytes.replace(low + 2, 2, std::string("\x00!", 2));
        }
        { std::ofstream(path, std::ios::binary) << bytes; }
        // The stream above is a temporary that closes at the end of its statement, so the file is
        // complete before it is read here.
        PropertyList::ReadResult read = PropertyList::readFile(path);
        // Must succeed for each row, the refused one included: that refusal has to come from the
        // tree's loading, not from the property list reader.
        ASSERT_TRUE(read.value) << read.error->message;
        if (!c.readable) {
            EXPECT_THROW(KTLocalDataTreeItem::itemWithDictionary(*read.value),
                         ZKTreeItem_Exception_ConfigurationFailed);
            continue;
        }
        auto root = KTLocalDataTreeItem::itemWithDictionary(*read.value);
        ASSERT_TRUE(root);
        auto list = root->tasksList();
        ASSERT_TRUE(list->tasksContainer() && list->pomodorosContainer());
        auto write = list->taskByID("task-write");
        ASSERT_TRUE(write);
        EXPECT_EQ(write->title(), c.title);
        // The stray list must be gone from the whole tree, not just from the place it was added
        // to.
        EXPECT_FALSE(root->itemByID("stray-list"));
        EXPECT_EQ(list->tasksContainer()->totalLastObject()->ID(), "KTDefaultTask");
    }
}

// A stored task container that repeats an id (a record stored twice, by an older version or another
// device): every load, in place or new, leaves the ids distinct, keeps both tasks, and lists "Other"
// once.
TEST_F(RootTest, RepeatedTaskIdsInAStoredFileAreRenewedByEveryLoad) {
    const Value twinWrite = item("KTTask", "task-write", {}, {{"title", "Write"}});
    // Same class and id as the list's own "Other", so this row also checks that the extra copy
    // stops counting as a default task once its id is renewed.
    const Value twinOther = item("KTDefaultTask", "KTDefaultTask", {}, {{"isSyncingWithPomodoro", true}});
    for (bool inPlace : {false, true}) {
        for (const Value* twin : {&twinWrite, &twinOther}) {
            SCOPED_TRACE(std::string(inPlace ? "in place " : "new root ") + (*twin)["id"].text());
            const Value stored = withEntryAt({2, 0}, *twin);
            std::shared_ptr<KTLocalDataTreeItem> root;
            if (inPlace) {
                // The in-place run loads the clean layout first, so the damaged one meets live
                // items that already hold the same ids. The other run has no earlier items to
                // match against.
                root = ZKTreeItem::create<KTLocalDataTreeItem>();
                root->configureWithDictionary(layout(6), {});
                root->configureWithDictionary(stored, {});
            } else {
                root = KTLocalDataTreeItem::itemWithDictionary(stored);
            }
            ASSERT_TRUE(root);
            root->beginObservation();
            // Makes "Other" visible, since otherwise it would be absent from the active list and
            // the count of default tasks below would be 0.
            root->settings()->setIsDefaultTaskVisible(true);
            auto container = root->tasksList()->tasksContainer();
            // A copy of the ids, so the loop further down can delete a task from the container
            // while going through them.
            const std::vector<std::string> ids = childIDs(*container);
            // Both halves are needed: three entries show that no task was dropped, and a set of
            // the same size shows that no id is shared.
            EXPECT_EQ(ids.size(), 3u);
            EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
            EXPECT_EQ(container->totalLastObject()->ID(), "KTDefaultTask");
            int defaults = 0;
            for (const auto& task : container->allActiveTasksArray())
                defaults += task->isDefaultTask();
            EXPECT_EQ(defaults, 1);
            // The renewed copy is an ordinary task: Delete takes it out, "Other" stays last.
            for (const auto& id : ids)
                if (id != "task-write" && id != "KTDefaultTask")
                    root->tasksList()->removeTaskAndUpdateSelected(container->taskByID(id));
            EXPECT_EQ(childIDs(*container), (std::vector<std::string>{"task-write", "KTDefaultTask"}));
        }
    }
}

// The neighbours of the places above: a stray list in the interval container, in either settings
// item, or in a stored record, loses only itself too.
TEST_F(RootTest, StrayListsElsewhereInTheTreeAreSkippedToo) {
    // A record is added first so that the interval container certainly has a child at position 0,
    // which the record case below uses to hold its stray list.
    Value withRecord = layout(6);
    withRecord.mutableDictionary()["children"].mutableArray()[2].mutableDictionary()["children"].mutableArray()[1]
        .mutableDictionary()["children"]
        .mutableArray()
        .push_back(record("r-1", 3, 1'699'990'000));
    const Value strayList = item("KTTasksList", "stray-list");
    struct Case {
        const char* name;
        Value stored;
    } cases[] = {
        {"interval container", withEntryAt({2, 1}, strayList)},
        {"app settings", withEntryAt({0}, strayList)},
        {"settings", withEntryAt({1}, strayList)},
        {"the task list itself", withEntryAt({2}, strayList)},
    };
    Value inRecord = withRecord;
    inRecord.mutableDictionary()["children"].mutableArray()[2].mutableDictionary()["children"].mutableArray()[1]
        .mutableDictionary()["children"]
        .mutableArray()[0]
        .mutableDictionary()["children"]
        .mutableArray()
        .push_back(strayList);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<KTLocalDataTreeItem> root;
        // The root is declared outside because the macro wraps the assignment in a block of its
        // own; the checks that follow need the result.
        EXPECT_NO_THROW(root = KTLocalDataTreeItem::itemWithDictionary(c.stored));
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->tasksList()->taskByID("task-write"));
        EXPECT_FALSE(root->itemByID("stray-list"));
    }
    // Checked apart from the table because the record that held the stray list must itself
    // survive, which the other cases don't ask.
    SCOPED_TRACE("a record");
    std::shared_ptr<KTLocalDataTreeItem> root;
    EXPECT_NO_THROW(root = KTLocalDataTreeItem::itemWithDictionary(inRecord));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->itemByID("r-1"));
    EXPECT_FALSE(root->itemByID("stray-list"));
}

// A task container stored outside the task list (a damaged byte in a class name, a foreign file)
// made a new "Other" at every load: its own default task could not keep the default id, which the
// list's holds, so each load renewed it and made another. The task made for it is kept instead.
TEST_F(RootTest, AContainerStoredOutsideTheListKeepsItsTaskCountThroughReadsAndSavesTable) {
    const Value outsideTask = item("KTTask", "task-outside", {}, {{"title", "Outside"}});
    const Value outsideOther = item("KTDefaultTask", "KTDefaultTask", {}, {{"isSyncingWithPomodoro", true}});
    const auto container = [&](Array children) { return item("KTTasksContainer", "stray-container", children); };
    struct Case {
        const char* name;
        Value stored;
    } cases[] = {
        {"in the root, with its own default task", withEntryAt({}, container({outsideTask, outsideOther}))},
        {"in the root, without one", withEntryAt({}, container({outsideTask}))},
        {"in the template manager", withEntryAt({3}, container({outsideTask, outsideOther}))},
        {"in an item of an unknown class", withEntryAt({}, item("KTTasksLisu", "damaged", {container({outsideOther})}))},
        {"in a task", withEntryAt({2, 0, 0}, container({outsideOther}))},
    };
    const std::string name = "cycled";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The write returns an error when it fails, so a false result means success; the save at
        // the end of each round reads the same way.
        ASSERT_FALSE(PropertyList::writeBinaryFile(PlistFile::plistFullPathWithPath(home.path(), name), c.stored));
        // Empty until the first load has been counted. The first load may add a default task to a
        // stray container that has none, so the number to hold is the one after that load, not the
        // one in the stored value.
        std::optional<std::size_t> count;
        // Each round reads what the round before it saved. The first sets the count and the other
        // three compare with it, so a load that added one task each time would fail at the second.
        for (int start = 1; start <= 4; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(name, home.path());
            ASSERT_TRUE(read.value);
            auto root = KTLocalDataTreeItem::itemWithDictionary(*read.value);
            ASSERT_TRUE(root);
            root->beginObservation();
            std::size_t defaults = 0;
            std::set<std::string> ids;
            for (const auto& element : root->allElementsArrayWithRoot(true)) {
                // Counts by class rather than by id, because a default task outside the list can't
                // keep the default id and would be missed otherwise.
                defaults += dynamic_cast<KTDefaultTask*>(element.get()) != nullptr;
                // An insertion reports false when the id is already in the set, so this checks
                // that ids are distinct across the whole tree, root included.
                EXPECT_TRUE(ids.insert(element->ID()).second) << element->ID() << " twice";
            }
            if (!count) count = defaults;
            EXPECT_EQ(defaults, *count);
            const auto listed = root->tasksList()->tasksContainer();
            ASSERT_TRUE(listed->defaultTask());
            EXPECT_EQ(listed->totalLastObject(), listed->defaultTask());
            // Saves under the same name, which is what makes the next round start from this one's
            // result.
            ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*root, name, home.path()));
        }
    }
}

// A damaged working copy is read item by item at every start and again when its file changes: two
// reads of the same copy make the same tree and keep the same selection.
TEST_F(RootTest, TwoReadsOfADamagedCopyMakeTheSameTree) {
    const Value twin = item("KTTask", "task-write", {}, {{"title", "Twin"}});
    const Value done = item("KTTask", "task-write", {}, {{"title", "Done"}, {"completionState", 3}});
    const Value other = item("KTDefaultTask", "KTDefaultTask", {}, {{"isSyncingWithPomodoro", true}});
    const auto container = [](const char* id, Array children) { return item("KTTasksContainer", id, children); };
    struct Case {
        const char* name;
        Value stored;
    } cases[] = {
        {"the selected task twice", withEntryAt({2, 0}, twin)},
        {"the selected task twice, once done", withEntryAt({2, 0}, done)},
        {"a container outside the list", withEntryAt({}, container("stray", {done, other}))},
        {"a second container of the list's id", withEntryAt({2}, container("KTTasksContainer", {done, other}))},
        {"a task among the records", withEntryAt({2, 1}, done)},
        {"a task in a task", withEntryAt({2, 0, 0}, done)},
        {"a container in an item of an unknown class",
         withEntryAt({}, item("KTTasksLisu", "damaged", {container("stray", {done, other})}))},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects the id that the added entries repeat, in the task container inside the list.
        c.stored.mutableDictionary()["children"].mutableArray()[2].mutableDictionary()["children"].mutableArray()[0]
            .mutableDictionary()["selectedTaskId"] = "task-write";
        ASSERT_FALSE(PropertyList::writeBinaryFile(PlistFile::plistFullPathWithPath(home.path(), "copy"), c.stored));
        const auto read = [&] {
            // The cast gives null both when no item was read and when the item isn't of the root's
            // class; the assertion after the reads catches either.
            return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
                ZKTreeItemPlistFile::readItem("copy", home.path(), KTLocalDataTreeItem::treeItemClass()).item);
        };
        const auto first = read(), second = read();
        ASSERT_TRUE(first && second);
        // An id renewed during a read can differ from one read to the next, so those ids are
        // masked and the rest of the two trees must match.
        EXPECT_EQ(storedFormMaskingFreshIds(*second), storedFormMaskingFreshIds(*first));
        // Asks only that both reads agree, not that the selection is still "task-write"; the next
        // test asks for that.
        EXPECT_EQ(second->tasksList()->selectedTaskId(), first->tasksList()->selectedTaskId());
    }
}

// The selected task stored twice, the second copy done, lost the selection at every read: the done
// copy was checked before the repeated id was renewed, though the kept copy held the id. A second
// list stored under the list's own id was kept by a read with a fresh id and lost by the next read
// of what was saved. What a damaged copy's read keeps, a save and a read keep too.
TEST_F(RootTest, ADamagedCopyReadSavedAndReadAgainKeepsTheTreeAndTheSelection) {
    const Value done = item("KTTask", "task-write", {}, {{"title", "Done"}, {"completionState", 3}});
    const Value other = item("KTDefaultTask", "KTDefaultTask", {}, {{"isSyncingWithPomodoro", true}});
    // A complete list with its own containers and a task, unlike the bare stray lists used
    // earlier, so there is content to lose if it is dropped.
    const Value secondList = item("KTTasksList", "KTTasksList",
                                  {item("KTTasksContainer", "KTTasksContainer",
                                        {item("KTTask", "task-second", {}, {{"title", "Second"}}), other}),
                                   item("KTPomodorosContainer", "KTPomodorosContainer")});
    struct Case {
        const char* name;
        Value stored;
        const char* kept; // a task the first read keeps
    } cases[] = {
        {"the selected task twice, the second done", withEntryAt({2, 0}, done), "task-write"},
        {"a second list of the list's id in the root", withEntryAt({}, secondList), "task-second"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stored.mutableDictionary()["children"]
            .mutableArray()[2]
            .mutableDictionary()["children"]
            .mutableArray()[0]
            .mutableDictionary()["selectedTaskId"] = "task-write";
        ASSERT_FALSE(
            PropertyList::writeBinaryFile(PlistFile::plistFullPathWithPath(home.path(), "copy"), c.stored));
        const auto read = [&] {
            return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
                ZKTreeItemPlistFile::readItem("copy", home.path(), KTLocalDataTreeItem::treeItemClass())
                    .item);
        };
        const auto first = read();
        ASSERT_TRUE(first);
        // Pins the actual value as well, as later comparisons alone would also pass if each read
        // lost the selection.
        EXPECT_EQ(first->tasksList()->selectedTaskId(), "task-write");
        EXPECT_TRUE(first->itemByID(c.kept));
        ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*first, "copy", home.path()));
        const auto second = read();
        ASSERT_TRUE(second);
        EXPECT_EQ(storedFormMaskingFreshIds(*second), storedFormMaskingFreshIds(*first));
        EXPECT_EQ(second->tasksList()->selectedTaskId(), first->tasksList()->selectedTaskId());
        // The saved copy is also loaded into an existing root. Both ways of loading have to give
        // the same tree and selection, so a change to one usually needs the matching change in the
        // other.
        auto loaded = ZKTreeItem::create<KTLocalDataTreeItem>();
        ASSERT_FALSE(ZKTreeItemPlistFile::configureWithFile(*loaded, "copy", home.path()));
        EXPECT_EQ(storedFormMaskingFreshIds(*loaded), storedFormMaskingFreshIds(*first));
        EXPECT_EQ(loaded->tasksList()->selectedTaskId(), first->tasksList()->selectedTaskId());
    }
}

// Adds the layout number as a parameter to the fixture above, keeping its folder and clock.
class StoredLayoutTest : public RootTest, public ::testing::WithParamInterface<int> {};

// Load, select, run one work interval, save, reload: nothing of the stored layout is lost.
TEST_P(StoredLayoutTest, RecordsTheSelectedTaskAndSurvivesSaving) {
    auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
    root->beginObservation();
    root->configureWithDictionary(layout(GetParam()), {});
    auto list = root->tasksList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->taskByID("task-write"));
    ASSERT_TRUE(list->taskByID("KTDefaultTask"));
    EXPECT_EQ(list->tasksContainer()->totalLastObject()->ID(), "KTDefaultTask");
    list->setSelectedTaskId(std::string("task-write"));
    list->tick();
    // Taken just before the start with the clock standing still, so the new record's start time
    // equals it exactly and can be matched without a tolerance.
    const double start = scheduler.now();
    list->timer()->start();
    // Goes a tenth of a second past the 1500-second interval, so the next tick finds it over
    // instead of landing on the boundary.
    scheduler.advance(1500.1);
    list->tick();
    // Found by start time because a stored layout may bring records of its own. If several
    // matched, the last would be kept.
    std::shared_ptr<KTPomodoro> made;
    for (const auto& child : list->allPomodorosArray())
        if (auto record = std::dynamic_pointer_cast<KTPomodoro>(child);
            record && record->startTimeStamp() == start)
            made = record;
    ASSERT_TRUE(made) << ZKTreeItemDictionary::description(*list->pomodorosContainer()) << " start " << start;
    EXPECT_EQ(made->parentTaskID(), "task-write");
    EXPECT_EQ(made->completionState(), 3);

    // Goes through the archived bytes rather than copying the tree, so anything the archive leaves
    // out shows up in the comparison with the reloaded root.
    auto stored = ZKTreeItemDictionary::dictionaryFromData(root->toNSData().data);
    ASSERT_TRUE(stored);
    auto reloaded = KTLocalDataTreeItem::itemWithDictionary(*stored);
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(root->isEqual(*reloaded)) << ZKTreeItemDictionary::description(*root) << "\n"
                                          << ZKTreeItemDictionary::description(*reloaded);
    EXPECT_EQ(reloaded->tasksList()->selectedTaskId(), "task-write");
}

// The end of the range is excluded, so this runs layouts 1 to 6. A new current layout needs the
// upper bound raised along with it.
INSTANTIATE_TEST_SUITE_P(EveryLayout, StoredLayoutTest, ::testing::Range(1, 7));

TEST_F(RootTest, FirstLayoutMapsTheDefaultTaskAndTurnsARunningRecordIntoTheTimer) {
    auto root = KTLocalDataTreeItem::itemWithDictionary(firstLayout(true));
    ASSERT_TRUE(root);
    // The order differs from a new root's, where `HVAppSettings` comes first. Code that handles a
    // migrated root should find children by id, not by position.
    EXPECT_EQ(childIDs(*root), (std::vector<std::string>{"settings", "KTTasksList", "HVAppSettings",
                                                         "HVFilterTemplateManager"}));
    auto list = root->tasksList();
    EXPECT_EQ(list->selectedTaskId(), "task-write");
    EXPECT_EQ(list->taskByID("KTDefaultTask")->title(), "Other");
    std::vector<std::string> records;
    for (const auto& child : list->allPomodorosArray())
        records.push_back(child->ID() + ":" +
                          std::dynamic_pointer_cast<KTPomodoro>(child)->parentTaskID().value_or("-"));
    // The default task now has the id `KTDefaultTask`, yet its old record still names
    // `defaultTask`: loading leaves the record's own field as stored. The exact list also shows
    // that the running record is no longer among the records.
    EXPECT_EQ(records, (std::vector<std::string>{"r-write:task-write", "r-other:defaultTask"}));
    // The running record's state has moved here, so the timer carries on with it after the load.
    EXPECT_EQ(list->timer()->completionState(), 1);
}
