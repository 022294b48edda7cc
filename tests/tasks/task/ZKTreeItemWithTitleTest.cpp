/*
 * Checks how titled tree items clean, show, look up, search and renumber their titles. Trees are
 * built inside each test through the item factories, so no state passes from one test to the next.
 * The stored title and the shown title are kept apart: storedTitle answers what was set after
 * cleaning, while title puts the class fallback in place of an empty one. Renumbering of equal
 * siblings depends on the class, so UniqueTitled switches it on and the other classes serve as the
 * contrast. Bracketing work with beginLoading and endLoading holds back both the fallback and the
 * renumbering.
 */
#include "tasks/ZKTreeItemWithTitle.h"

#include "tasks/KTDefaultTask.h"
#include "tests/model/support/RecordingNotifier.h"

#include <gtest/gtest.h>

namespace {

using Titled = ZKTreeItemWithTitle;

// A titled class with the sibling-title scheme switched on, after adding and after renaming.
class UniqueTitled : public ZKTreeItemWithTitle {
  public:
    explicit UniqueTitled(Creation c) : ZKTreeItemWithTitle(c) {}
    // The function-local static makes the definition run once, on the first call, and later calls
    // return the same class object.
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<UniqueTitled>("UniqueTitled", ZKTreeItemWithTitle::treeItemClass())
                .alwaysGroup()
                .define();
        return c;
    }
    // Makes an instance report the same class object as treeItemClass; duplicate fixing compares
    // siblings of one class, so the two must agree.
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    bool shouldFixNamesDuplicationAfterAdd() const override { return true; }
    bool shouldFixNamesDuplicationAfterRename() const override { return true; }
};

// Joins what title() answers, in child order, so an untitled child would show up with its
// fallback.
std::string titles(const ZKTreeItem& parent) {
    std::string all;
    for (const auto& child : parent.childItems())
        all += (all.empty() ? "" : ",") + child->title();
    return all;
}

TEST(ZKTreeItemWithTitle, SettingATitleTrimsSpacesThenTurnsTabsIntoSpaces) {
    struct Case {
        const char* set;
        const char* stored;
    };
    // The order of the two steps shows at the edges: "\tA\t" has no outer spaces to trim, so its
    // tabs survive as " A ", while " \tA\t " first loses its outer spaces and then ends the same
    // way.
    const Case cases[] = {
        {"  Buy milk  ", "Buy milk"}, {"\tA\t", " A "}, {" \tA\t ", " A "}, {"a\tb", "a b"}, {"   ", ""},
        {"Plain", "Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        auto item = Titled::itemWithTitle(std::string(c.set));
        EXPECT_EQ(item->storedTitle(), std::optional<std::string>(c.stored));
    }
    // No title stays distinct from an empty one: three spaces are stored as "", nullopt as
    // nullopt.
    EXPECT_EQ(Titled::itemWithTitle(std::nullopt)->storedTitle(), std::nullopt);
}

TEST(ZKTreeItemWithTitle, AnUntitledItemReadsItsClassFallbackExceptWhileLoading) {
    auto plain = ZKTreeItem::create<Titled>();
    auto task = ZKTreeItem::create<KTTask>();
    auto other = ZKTreeItem::create<KTDefaultTask>();
    EXPECT_EQ(plain->title(), "Default");
    EXPECT_EQ(task->title(), "New Task");
    EXPECT_EQ(task->localizedTitle(), "New Task");
    EXPECT_EQ(other->title(), "Other");
    EXPECT_EQ(other->localizedTitle(), "Other");
    task->setTitle("");
    EXPECT_EQ(task->title(), "New Task");
    // The braced list needs one element type, hence the casts; the pointers still share the three
    // items above.
    for (auto item :
         {plain, std::static_pointer_cast<Titled>(task), std::static_pointer_cast<Titled>(other)}) {
        item->beginLoading();
        EXPECT_EQ(item->title(), "");
        item->endLoading();
    }
    // What is stored for an untitled item is no title, not the fallback.
    EXPECT_TRUE(task->valueForKey("title").isNone());
    // Filling acts only where the title reads empty.
    plain->fillTitleIfItIsEmpty();
    // Outside loading the title reads "Default", which is not empty, so the first fill stored
    // nothing.
    EXPECT_EQ(plain->storedTitle(), std::nullopt);
    // While loading the title reads "", so this fill does store the fallback.
    plain->beginLoading();
    plain->fillTitleIfItIsEmpty();
    plain->endLoading();
    EXPECT_EQ(plain->storedTitle(), std::optional<std::string>("Default"));
}

TEST(ZKTreeItemWithTitle, OnlyARealChangeOfTheTitleRaisesEvents) {
    RecordingNotifier recorder;
    auto item = ZKTreeItem::create<Titled>();
    item->setEventsNotifier(&recorder);
    item->beginObservation();
    // The item has no title yet, so neither an empty title nor nullopt changes anything.
    item->setTitle("");
    item->setTitle(std::nullopt);
    EXPECT_TRUE(recorder.calls.empty());
    item->setTitle("Plan");
    // One change may raise several calls, so the test compares counts before and after instead of
    // expecting a fixed number.
    const auto afterFirst = recorder.calls.size();
    EXPECT_GT(afterFirst, 0u);
    item->setTitle("Plan");
    item->setTitle(" Plan "); // cleans to the same title
    EXPECT_EQ(recorder.calls.size(), afterFirst);
    item->setTitle("plan"); // case counts
    EXPECT_GT(recorder.calls.size(), afterFirst);
    // The item holds a plain pointer to a local recorder, so observation ends and the pointer is
    // cleared while the recorder still exists.
    item->endObservation();
    item->setEventsNotifier(nullptr);
}

TEST(ZKTreeItemWithTitle, SafeTitleAndRelativePath) {
    EXPECT_EQ(Titled::itemWithTitle("a/b:c")->safeTitle(), "a_b_c");
    // The outer spaces are trimmed first; then each forbidden character becomes one underscore, so
    // the length is kept.
    EXPECT_EQ(Titled::itemWithTitle(" x?*|\"<>&!@#$%^\\ ")->safeTitle(), "x______________");
    // Line breaks are removed, not replaced, and that includes U+2028 and U+0085. The literal is
    // split because "\xa8c" would be read as a single hex escape.
    EXPECT_EQ(Titled::itemWithTitle("a\nb\xe2\x80\xa8"
                                    "c\xc2\x85")
                  ->safeTitle(),
              "abc");
    // Removing the breaks leaves nothing, so a generated name stands in; two such items get
    // different names.
    const std::string fromBreaks = Titled::itemWithTitle("\n\r\n")->safeTitle();
    EXPECT_EQ(fromBreaks.size(), 36u); // a fresh UUID
    EXPECT_NE(fromBreaks, Titled::itemWithTitle("\n\r\n")->safeTitle());

    auto work = Titled::itemWithTitle("Work");
    work->setIsGroup(true);
    auto plan = Titled::itemWithTitle("Plan");
    work->addChild(plan);
    EXPECT_EQ(plan->relativePath(), "Work/Plan");
    EXPECT_EQ(work->relativePath(), "Work");
}

TEST(ZKTreeItemWithTitle, ChildLookupsIgnoreCase) {
    auto list = Titled::itemWithTitleAndChilds(
        "List", {Titled::itemWithTitle("Home"), Titled::itemWithTitle("Work"), ZKTreeItem::create()});
    EXPECT_EQ(list->childWithTitle("work"), list->childAtIndex(1));
    EXPECT_TRUE(list->hasChildWithTitle("HOME"));
    EXPECT_FALSE(list->hasChildWithTitle(std::nullopt));
    // The third child has no title, yet an empty text does not find it.
    EXPECT_EQ(list->childWithTitle(""), nullptr);
    // "Work" matches by title but is not a group until the next line makes it one.
    EXPECT_EQ(list->childGroupWithTitle("work"), nullptr);
    list->childAtIndex(1)->setIsGroup(true);
    EXPECT_EQ(list->childGroupWithTitle("work"), list->childAtIndex(1));
}

TEST(ZKTreeItemWithTitle, MeetsSearchRanksWhereTheTextFirstOccurs) {
    struct Case {
        const char* title;
        const char* text;
        int rank;
    };
    // Rank 0 is the whole title, 1 its beginning, 2 the beginning of a later word, 3 the inside of
    // a word, and -1 no match. The first occurrence decides: in "Prepare report" the text "rep" is
    // first met inside "Prepare", so the rank is 3 although "report" alone would earn 2.
    const Case cases[] = {
        {"REPORT", "report", 0},
        {"Report", "rep", 1},
        {"Weekly report", "rep", 2},
        {"Prepare", "rep", 3},
        {"Prepare report", "rep", 3},
        {"Report", "xyz", -1},
        {"Report", "", -1},
        {"Straße", "STRASSE", 0},
        // Canonically equivalent forms of "é" (once ranked as no match).
        {"Cafe\u0301", "caf\u00e9", 0},
        {"Le caf\u00e9", "CAFE\u0301", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.text);
        EXPECT_EQ(Titled::itemWithTitle(std::string(c.title))->meetsSearch(c.text), c.rank);
    }
    auto untitled = ZKTreeItem::create<Titled>();
    // While loading the title reads empty; the fallback "Default" would otherwise contain the "a"
    // searched for.
    untitled->beginLoading();
    EXPECT_EQ(untitled->meetsSearch("a"), -1);
    untitled->endLoading();
}

TEST(ZKTreeItemWithTitle, SearchListsTheSubtreeBestRankFirstWithoutTheRoot) {
    // The better match sits below the weaker one, so the expected order can come only from the
    // ranks, not from the tree. The root's own title would rank 0 if it were listed.
    auto inner = Titled::itemWithTitleAndChilds("Prepare", {Titled::itemWithTitle("Report")});
    auto root = Titled::itemWithTitleAndChilds(
        "rep", {Titled::itemWithTitle("Weekly report"), inner, Titled::itemWithTitle("Other")});
    EXPECT_EQ(root->searchChilds(""), std::nullopt);
    const auto records = root->searchChilds("rep");
    ASSERT_TRUE(records);
    std::string found;
    for (const auto& record : *records)
        found += record.item->title() + "=" + std::to_string(record.weight) + ";";
    EXPECT_EQ(found, "Report=1;Weekly report=2;Prepare=3;");
}

TEST(ZKTreeItemWithTitle, DuplicateFixingNumbersSiblingsOfTheSameClass) {
    auto parent = Titled::itemWithTitleAndChilds<UniqueTitled>("Lists", {});
    // The first "List" keeps its title; the second becomes "List 1", and the third, finding that
    // taken, "List 2".
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("List"));
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("List"));
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("List"));
    parent->addChild(Titled::itemWithTitle("List")); // another class: neither renamed nor counted
    // Case counts here, unlike in the child lookups, so "list" is no duplicate.
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("list"));
    EXPECT_EQ(titles(*parent), "List,List 1,List 2,List,list");

    // Renaming onto a sibling's title numbers it too; a lone item keeps its title.
    std::static_pointer_cast<UniqueTitled>(parent->childAtIndex(4))->setTitle("List 1");
    // The number is appended to the whole new title; the 1 already at its end is not counted up.
    EXPECT_EQ(parent->childAtIndex(4)->title(), "List 1 1");
    auto lone = Titled::itemWithTitle<UniqueTitled>("List");
    lone->fixNameIfNeeded();
    EXPECT_EQ(lone->title(), "List");
}

TEST(ZKTreeItemWithTitle, DuplicateFixingIsOffInThisSystemAndWhileLoading) {
    auto tasks = Titled::itemWithTitleAndChilds("Tasks", {});
    tasks->addChild(Titled::itemWithTitle<KTTask>("List"));
    tasks->addChild(Titled::itemWithTitle<KTTask>("List"));
    std::static_pointer_cast<KTTask>(tasks->childAtIndex(1))->setTitle("List");
    std::static_pointer_cast<KTTask>(tasks->childAtIndex(0))->setTitle(" List");
    EXPECT_EQ(titles(*tasks), "List,List");

    auto parent = Titled::itemWithTitleAndChilds<UniqueTitled>("Lists", {});
    // Only the parent is set to loading, and that is enough. Ending the load does not catch up on
    // the numbering, so both titles stay equal.
    parent->beginLoading();
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("Same"));
    parent->addChild(Titled::itemWithTitle<UniqueTitled>("Same"));
    parent->endLoading();
    EXPECT_EQ(titles(*parent), "Same,Same");
}

} // namespace
