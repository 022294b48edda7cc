/*
 * Checks the models that hand out copies of the global tag list to a filter panel and to a task's
 * tag editor. A build in these two asks once for the linked ids, deletes unlinked tags from the
 * global list itself, and copies the rest, sorted by id for the panel and by last use for the
 * editor. The base model copies everything in order and deletes nothing. A copy is kept until an
 * update or a new filter text, so the tests change the global list first and then see when a model
 * notices.
 */
#include "tasks/HVGlobalTagsListModeCoverSearchList.h"
#include "tasks/HVGlobalTagsListModelCoverAddToTask.h"
#include "tasks/HVGlobalTagsListModelCoverDelegate.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/HVTagsContainerDataSource.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/support/FakeApplicationContext.h"
#include "tests/tasks/TagTitles.h"
#include "tests/tasks/TagsDataSource.h"

#include <gtest/gtest.h>

namespace {

// Counts only whole-list updates; the callback for a single task's list is ignored.
struct CountingDelegate : HVGlobalTagsListModelCoverDelegate {
    int updates = 0;
    void globalTagsListModelCoverDidUpdate(HVGlobalTagsListModelCover&) override { ++updates; }
    void globalTagsListModelCoverTagsListForTaskWithIDDidUpdate(HVGlobalTagsListModelCover&,
                                                                const std::string&) override {}
};

// A global list whose linked tags the test names, in place of the task container.
struct TagListModels : ::testing::Test, HVTagsContainerDataSource {
    std::shared_ptr<HVTagsContainer> global = ZKTreeItem::create<HVTagsContainer>();
    std::unordered_set<std::string> linked;
    int linkQuestions = 0;
    RecordingNotifier notifier;
    FakeApplicationContext context;

    // The models find the global list through the application context, and the fixture itself
    // answers which tags are linked.
    void SetUp() override {
        global->setDataSource(this);
        global->setEventsNotifier(&notifier);
        context.tags = global;
    }
    // The count tells a rebuild from a copy that was kept, since a build asks once.
    std::unordered_set<std::string> tagsContainerIDsOfLinkedTags(const HVTagsContainer&) override {
        ++linkQuestions;
        return linked;
    }
    // A tag as stored data may hold it: any id, any last use.
    void stored(const std::string& title, const std::string& id, double lastUse = 0) {
        // The loading bracket stores the tag unchecked, which allows ids that are not lower-cased
        // and two tags of one title.
        auto tag = ZKTreeItem::create<HVTag>();
        tag->setTitle(title);
        tag->setID(id);
        tag->setModificationTimeStamp(lastUse);
        global->beginLoading();
        global->addChild(tag);
        global->endLoading();
    }
    std::string globalTitles() const { return tagTitles(*global); }
};

TEST_F(TagListModels, TheFilterPanelListsNoTagsThenLinkedTagsByIdInCharacterCodeOrder) {
    stored("gamma", "gamma");
    stored("Beta", "Beta");
    stored("alpha", "alpha");
    linked = {"gamma", "Beta", "alpha"};
    HVGlobalTagsListModeCoverSearchList model;
    // Upper-case B has a lower character code than a, so Beta precedes alpha. No tags leads
    // although its id is not among the linked ones.
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,Beta,alpha,gamma");
    EXPECT_EQ(linkQuestions, 1);
}

TEST_F(TagListModels, ABuildDeletesTagsWithoutLinksWithEventsButNeverNoTags) {
    global->addTagsArray({"Work", "Old"});
    // addTagsArray does not use the lower-cased title as id, so the id has to be looked up.
    linked = {global->idOfTagWithTitle("Work").value()};
    // Drops the events of the insertions above, leaving only those of the build to count.
    notifier.calls.clear();
    HVGlobalTagsListModeCoverSearchList model;
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,Work");
    EXPECT_EQ(globalTitles(), "No tags,Work");
    EXPECT_EQ(notifier.calls.size(), 2u); // one will/did pair for the one deletion
}

TEST_F(TagListModels, TheCopyIsKeptUntilDroppedAndUpdateTellsTheDelegate) {
    global->addTag("Work");
    linked = {"work"};
    HVGlobalTagsListModeCoverSearchList model;
    CountingDelegate delegate;
    model.setDelegate(&delegate);
    // The address is kept to prove that the same copy is returned, not an equal one built again.
    const HVTagsContainerProtocol* first = &model.tagsContainer();
    global->addTag("Home");
    linked.insert("home");
    EXPECT_EQ(&model.tagsContainer(), first);
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,Work");
    model.update();
    EXPECT_EQ(delegate.updates, 1);
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,Home,Work");
    // One question for the first build and one for the build after update; the read in between
    // asked nothing.
    EXPECT_EQ(linkQuestions, 2);
}

TEST_F(TagListModels, AddToTaskOffersLinkedTagsLastUsedFirstNarrowedByTheText) {
    stored("Play", "play", 300);
    stored("Work", "work", 100);
    stored("Homework", "homework", 200);
    // The no-tags id counts as linked here, yet the editor's list leaves it out.
    linked = {"play", "work", "homework", "no tags"};
    HVGlobalTagsListModelCoverAddToTask model;
    EXPECT_EQ(tagTitles(model.filteredTagsContainer()), "Play,Homework,Work");
    // "wo" matches the start of Work and the middle of Homework, and the order by last use, 200
    // before 100, is kept.
    model.setFilterString("wo");
    EXPECT_EQ(tagTitles(model.filteredTagsContainer()), "Homework,Work");
    model.setFilterString("WO");
    EXPECT_EQ(tagTitles(model.filteredTagsContainer()), "Homework,Work");
    model.setFilterString("");
    EXPECT_EQ(tagTitles(model.filteredTagsContainer()), "Play,Homework,Work");
}

TEST_F(TagListModels, ANewFilterTextRebuildsAndDeletesTagsThatLostTheirLastLink) {
    global->addTagsArray({"Work", "Home"});
    linked = {global->idOfTagWithTitle("Work").value(), global->idOfTagWithTitle("Home").value()};
    HVGlobalTagsListModelCoverAddToTask model;
    EXPECT_EQ(model.filteredTagsContainer().tagsCount(), 2u);
    linked.erase(global->idOfTagWithTitle("Home").value());
    // Both titles contain "o", so Home is missing because it lost its link and not because of the
    // text.
    model.setFilterString("o");
    EXPECT_EQ(tagTitles(model.filteredTagsContainer()), "Work");
    EXPECT_EQ(globalTitles(), "No tags,Work");
}

TEST_F(TagListModels, AnEmptyGlobalListGivesNoTagsToThePanelAndNothingToTheEditor) {
    HVGlobalTagsListModeCoverSearchList panel;
    HVGlobalTagsListModelCoverAddToTask editor;
    EXPECT_EQ(tagTitles(panel.tagsContainer()), "No tags");
    EXPECT_EQ(editor.filteredTagsContainer().tagsCount(), 0u);
    // No tags survives both builds although nothing links it.
    EXPECT_EQ(globalTitles(), "No tags");
}

TEST_F(TagListModels, WithoutAGlobalListTheCopiesAreEmpty) {
    context.tags = nullptr;
    HVGlobalTagsListModeCoverSearchList panel;
    HVGlobalTagsListModelCoverAddToTask editor;
    EXPECT_EQ(panel.tagsContainer().tagsCount(), 0u);
    EXPECT_EQ(editor.filteredTagsContainer().tagsCount(), 0u);
    // Here tagsContainer() gives a pointer, which is null without a global list, while the
    // filtered copy can still be read and is empty.
    EXPECT_EQ(editor.tagsContainer(), nullptr);
}

TEST_F(TagListModels, TheBaseModelKeepsEveryTagInGlobalOrder) {
    // Nothing is linked, so a build that deletes would remove both tags, and one that sorts would
    // put a before b.
    global->addTagsArray({"b", "a"});
    HVGlobalTagsListModelCover model;
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,b,a");
    EXPECT_EQ(globalTitles(), "No tags,b,a");
}

// Stored data can hold two tags of one title; removing "the first tag of that title" deleted the
// linked one and kept the unlinked twin.
TEST_F(TagListModels, AnUnlinkedTwinIsDeletedAndTheLinkedTagOfTheSameTitleStays) {
    stored("Work", "stale");
    stored("Work", "work");
    linked = {"work"};
    HVGlobalTagsListModeCoverSearchList model;
    EXPECT_EQ(tagTitles(model.tagsContainer()), "No tags,Work");
    // The stale twin was stored first, so a search by title would have met it first; finding
    // "work" shows that it is gone.
    EXPECT_EQ(global->idOfTagWithTitle("Work"), "work");
}

TEST(TagListModelsWithTasks, ATagIsDeletedOnTheBuildAfterItsLastTaskDroppedIt) {
    TagsDataSource source;
    FakeApplicationContext context;
    context.tags = source.tags;
    auto first = source.taskWithTags({"Work", "Home"});
    auto second = source.taskWithTags({"Home"});
    HVGlobalTagsListModeCoverSearchList panel;
    EXPECT_EQ(tagTitles(panel.tagsContainer()), "No tags,Home,Work");
    // The second task still links Home, so the next build keeps it.
    first->removeTagByName("Home");
    panel.update();
    EXPECT_EQ(tagTitles(panel.tagsContainer()), "No tags,Home,Work");
    // This removes only the task's link; the global tag goes when update leads to a new build.
    second->removeAllTags();
    panel.update();
    EXPECT_EQ(tagTitles(panel.tagsContainer()), "No tags,Work");
    EXPECT_EQ(tagTitles(*source.tags), "No tags,Work");
}

TEST(TagListModelSearch, IndexOfTitleIsExactOrNotFound) {
    auto a = ZKTreeItem::create<HVTag>(), b = ZKTreeItem::create<HVTag>();
    a->setTitle("Work");
    b->setTitle("work");
    using Model = HVGlobalTagsListModeCoverSearchList;
    // The first tag differs only in letter case and is passed over.
    EXPECT_EQ(Model::indexOfObjectInArray({a, b}, "work"), 1u);
    EXPECT_EQ(Model::indexOfObjectInArray({a, b}, "WORK"), ZKNotFound);
    EXPECT_EQ(Model::indexOfObjectInArray({}, "Work"), ZKNotFound);
}

} // namespace
