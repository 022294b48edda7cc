/*
 * Writes, renames, expansion, structural changes, loads and deletions are run on small trees, and
 * the event strings that reach a recorder at the root are compared with exact expected lists.
 * Events climb from the changed item through its ancestors, while loading, observation and batch
 * state set on an item reaches down to the items below it. The recorder therefore hears something
 * only when observation has begun on the root, no item on the road is loading and none has its
 * notifications switched off. Tests clear the recorder's calls after their preparations, so each
 * expected list covers one step.
 */
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// An item that does not take the parent form of structural events.
class PlainFormItem : public RecordItem {
  public:
    explicit PlainFormItem(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        // The definition runs once, on the first call, and asks for the base's class first, so the
        // base is defined before the class built on it.
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<PlainFormItem>("PlainFormItem", RecordItem::treeItemClass())
                .alwaysGroup()
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // Both answers must be false to take the will and the did out of the parent form; the test
    // with a plain item on the road expects both without "in group".
    bool respondsToTreeItemWithParentWillEvent() const override { return false; }
    bool respondsToTreeItemWithParentDidEvent() const override { return false; }
};

// Writes a key as its load ends, the way the interval container re-sorts its records then.
class WritesWhenLoadEnds : public RecordItem {
  public:
    explicit WritesWhenLoadEnds(Creation c) : RecordItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<WritesWhenLoadEnds>("WritesWhenLoadEnds", RecordItem::treeItemClass())
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // The base lowers the counter first, so the check below sees the state after this end. With
    // two begins, the first end leaves the item loading and writes nothing; the second writes
    // number 0->1. By then the item no longer loads, so the write can raise property events, which
    // the tests count.
    void endLoading() override {
        ZKTreeItem::endLoading();
        if (!isLoading()) setNumber(number() + 1);
    }
};

// Hears the end of a load through its base alone.
class InheritsLoadEnd : public WritesWhenLoadEnds {
  public:
    explicit InheritsLoadEnd(Creation c) : WritesWhenLoadEnds(c) {}
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c =
            ZKTreeItemClass::Builder<InheritsLoadEnd>("InheritsLoadEnd", WritesWhenLoadEnds::treeItemClass())
                .define();
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
};

// The cast is unchecked: the item must really be a RecordItem. A null pointer stays null, and the
// result shares ownership with the argument.
std::shared_ptr<RecordItem> as(const ZKTreeItemPtr& item) {
    return std::static_pointer_cast<RecordItem>(item);
}

// The road of an event: root -> list -> container -> item, the root reporting to a recorder,
// observation started on the root as the root controller does.
class EventRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        root = tree("root(list(container(item)))");
        list = as(root->childWithId("list"));
        container = as(list->childWithId("container"));
        item = as(container->childWithId("item"));
        // Clears the marks on the three ancestors, so that a test can tell whether a write further
        // down marks them. The casts give the list's pointers one common type.
        for (ZKTreeItem* i : {root.get(), (ZKTreeItem*)list.get(), (ZKTreeItem*)container.get()})
            i->setModified(false);
        // The recorder is attached only after the tree is built, so the calls of a test start
        // empty.
        root->setEventsNotifier(&recorder);
        root->beginObservation();
    }
    // Detaches the recorder, so nothing that happens while the members are destroyed is reported
    // to it.
    void TearDown() override { root->setEventsNotifier(nullptr); }

    // Declared before the tree, hence destroyed after it: members go in reverse order.
    RecordingNotifier recorder;
    ZKTreeItemPtr root;
    std::shared_ptr<RecordItem> list, container, item;
};

// The event passes container, list and root, yet the recorder gets one pair, naming the item
// written. A will carries the old value alone, a did the old and the new. Only the written item is
// marked as modified, not its ancestors.
TEST_F(EventRoad, WriteSendsOneWillAndOneDidNamingTheDeepestItem) {
    item->setText("x");
    EXPECT_EQ(recorder.calls, (Calls{"propWill item.text none", "propDid item.text none->\"x\""}));
    EXPECT_TRUE(item->modified());
    EXPECT_FALSE(container->modified());
    EXPECT_FALSE(root->modified());

    recorder.calls.clear();
    // A write by key must raise the same pair as a setter would.
    item->setValueForKey(4, "number");
    EXPECT_EQ(recorder.calls, (Calls{"propWill item.number 0", "propDid item.number 0->4"}));
}

// The will goes out before the values are compared, so an observer must not take it as a promise
// that a did follows. The second write gives number the 0 it already has, this time by key.
TEST_F(EventRoad, UnchangedWriteSendsTheWillOnly) {
    item->setText("x");
    recorder.calls.clear();
    item->setText("x");
    item->setValueForKey(0.0, "number");
    EXPECT_EQ(recorder.calls, (Calls{"propWill item.text \"x\"", "propWill item.number 0"}));
}

// Three writes give only two pairs: collapsing sends type 3, expanding type 2, and the last write,
// which repeats true, sends not even a will, unlike a text write. The item stands as its own
// parent in these events.
TEST_F(EventRoad, ExpansionRaisesItemEventsInsteadOfPropertyEvents) {
    item->setIsExpanded(false);
    item->setValueForKey(true, "isExpanded");
    item->setIsExpanded(true);
    EXPECT_EQ(recorder.calls, (Calls{"will 3 item in item", "did 3 item in item", "will 2 item in item",
                                     "did 2 item in item"}));
    EXPECT_TRUE(item->modified());
}

// Events raised during a load are dropped, not queued: the text, the new id and the added child
// all stay unreported after the load has ended.
TEST_F(EventRoad, NothingWhileAnAncestorLoadsAndNothingAfterwards) {
    list->beginLoading();
    EXPECT_TRUE(item->isLoading());
    item->setText("x");
    item->setID("renamed");
    container->addChild(record("new"));
    list->endLoading();
    EXPECT_TRUE(recorder.calls.empty());

    // Only the container loads: the item raises its events, the container stops them.
    container->beginLoading();
    // Sets the item's own counter to zero while the container's stays up, so only the container's
    // state can hold back the next write.
    item->setIsLoading(0);
    item->setText("y");
    EXPECT_TRUE(recorder.calls.empty());
    container->endLoading();
    // The end above found the item's counter already at zero and must not have disturbed it: this
    // write sends its will and its did again.
    item->setText("z");
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// The switch silences the container itself as well as what lies below it, and the item answers
// false though only its parent was switched. The list sits above the switch and still reports.
TEST_F(EventRoad, SwitchedOffSubtreeStaysSilentWhileItemsAboveStillReport) {
    container->setSendChangesNotifications(false);
    EXPECT_FALSE(item->sendChangesNotifications());
    item->setText("x");
    container->setNumber(1);
    EXPECT_TRUE(recorder.calls.empty());
    list->setNumber(2);
    EXPECT_EQ(recorder.calls, (Calls{"propWill list.number 0", "propDid list.number 0->2"}));
}

// In a batch the did of a write is collected by the parent of the written item: the list's two
// writes end up with root, the item's with container. Root has no parent item to collect for it,
// so its own did goes out at once.
TEST_F(EventRoad, BatchDeliversOneArrayAfterwardsWhileWillsArriveAtOnce) {
    root->beginMultipleChanges();
    list->setText("1");
    list->setNumber(2);
    item->setText("deep");
    as(root)->setText("r");
    EXPECT_EQ(recorder.calls,
              (Calls{"propWill list.text none", "propWill list.number 0", "propWill item.text none",
                     "propWill root.text none", "propDid root.text none->\"r\""}));
    recorder.calls.clear();
    root->endMultipleChanges();
    // Each item sends what it collected, children before their parent.
    EXPECT_EQ(recorder.calls, (Calls{"changes container [item.text=\"deep\"]",
                                     "changes root [list.text=\"1\",list.number=2]"}));
    EXPECT_FALSE(root->isMultipleChangesEnabled());
    // Sending must also empty the collected array, or the next batch would repeat these changes.
    EXPECT_TRUE(root->itemsPropertyChangesArray().empty());
}

// The form is chosen anew for each event: once the recorder stops answering the parent form, the
// very next add arrives without "in container".
TEST_F(EventRoad, StructuralEventsUseTheParentFormWhileEveryNotifierAnswersIt) {
    container->addChild(record("x"));
    EXPECT_EQ(recorder.calls, (Calls{"will 0 x in container", "did 0 x in container"}));

    recorder.calls.clear();
    recorder.answersParentForm = false;
    container->addChild(record("y"));
    EXPECT_EQ(recorder.calls, (Calls{"will 0 y", "did 0 y"}));
}

// The road here is group, plain, root, recorder. The recorder does take the parent form, but plain
// in the middle does not, and the form without a parent is kept from there on up.
TEST_F(EventRoad, OneNotifierWithoutTheParentFormDowngradesTheRestOfTheRoad) {
    auto plain = ZKTreeItem::create<PlainFormItem>();
    plain->setID("plain");
    root->addChild(plain);
    plain->addChild(tree("group(child)"));
    recorder.calls.clear();
    auto group = plain->childWithId("group");
    group->addChild(record("x"));
    EXPECT_EQ(recorder.calls, (Calls{"will 0 x", "did 0 x"}));
}

// The first word after the event's name is the item's id at that moment: still "item" in the will,
// already "renamed" in the did and in the failure, which is sent through the container.
TEST_F(EventRoad, IdAndFailureEventsTravelTheRoad) {
    item->setID("renamed");
    container->treeItemActionFailedWithError(item.get(), ZKError{"domain", 3, "message"});
    EXPECT_EQ(recorder.calls,
              (Calls{"idWill item item->renamed", "idDid renamed item->renamed", "failed renamed 3"}));
}

TEST_F(EventRoad, TheIdEventsNameTheIdAskedForEvenWhenAHandlerRenamesMeanwhile) {
    recorder.onCall = [&](const std::string& call) {
        // Matches the outer rename's will alone. The inner rename sends "item->mid", which does
        // not match, so the handler does not call itself without end.
        if (call == "idWill item item->end") item->setID("mid");
    };
    item->setID("end");
    recorder.onCall = nullptr;
    // The inner rename runs to its end inside the outer will. The outer did still says item->end,
    // though the id was "mid" just before, so both ids were fixed before the will was sent.
    EXPECT_EQ(recorder.calls, (Calls{"idWill item item->end", "idWill item item->mid", "idDid mid item->mid",
                                     "idDid end item->end"}));
    EXPECT_EQ(container->childWithId("end"), item);
}

// A held item is no child: it has no parent, but its holder is both its owner and its notifier.
// Its events climb through the holder, and it takes over the holder's observation when it is set.
TEST_F(EventRoad, HeldItemsReportThroughTheirHolder) {
    auto holder = ZKTreeItem::create<HolderItem>();
    container->addChild(holder);
    auto held = record("h");
    recorder.calls.clear();
    holder->setHeld(held);
    EXPECT_EQ(recorder.calls, (Calls{"heldWill HolderItem.held none", "heldDid HolderItem.held none-><h>"}));
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_EQ(held->ownerObject(), holder.get());
    EXPECT_EQ(held->eventsNotifier(), holder.get());
    EXPECT_TRUE(held->isObservable());

    // A change inside marks the holder.
    recorder.calls.clear();
    // Both marks are cleared so that the write shows the difference: the holder counts a change in
    // its held item as its own, while the container above stays unmarked.
    holder->setModified(false);
    container->setModified(false);
    held->setText("x");
    EXPECT_EQ(recorder.calls, (Calls{"propWill h.text none", "propDid h.text none->\"x\""}));
    EXPECT_TRUE(holder->modified());
    EXPECT_FALSE(container->modified());

    holder->setModified(false);
    held->setIsGroup(true);
    held->addChild(record("inner"));
    EXPECT_TRUE(holder->modified());

    // Counters reach held items.
    root->beginLoading();
    EXPECT_TRUE(held->isLoading());
    root->endLoading();
    EXPECT_FALSE(held->isLoading());
    root->beginMultipleChanges();
    EXPECT_TRUE(held->isMultipleChangesEnabled());
    root->endMultipleChanges();
    // Takes back the one begin made in SetUp, so the counter reaches zero for the held item too.
    root->endObservation();
    EXPECT_FALSE(held->isObservable());
}

TEST(ZKTreeItemEvents, ObservationAndLoadingCountersNestAndNeverGoBelowZero) {
    auto root = tree("root(a)");
    RecordingNotifier recorder;
    root->setEventsNotifier(&recorder);
    auto a = as(root->childWithId("a"));
    root->beginObservation();
    root->beginObservation();
    root->endObservation();
    a->setText("1");
    EXPECT_EQ(recorder.calls.size(), 2u);
    root->endObservation();
    EXPECT_FALSE(a->isObservable());
    a->setText("2");
    EXPECT_EQ(recorder.calls.size(), 2u);
    // One end more than there were begins; the counter has to stay at zero.
    root->endObservation();
    EXPECT_FALSE(root->isObservable());

    root->beginLoading();
    root->endLoading();
    // A surplus end. Were the counter to drop to -1 here, the single begin that follows would only
    // bring it to 0 and the root would not be loading.
    root->endLoading();
    EXPECT_FALSE(root->isLoading());
    root->beginLoading();
    EXPECT_TRUE(root->isLoading());
    // This recorder is declared after the root and so destroyed before it; the root must not keep
    // a pointer to it.
    root->setEventsNotifier(nullptr);
}

TEST(ZKTreeItemEvents, StillLoadingAfterOneEndOnlyFromTheSecondBeginOn) {
    auto root = tree("root(a)");
    auto a = as(root->childWithId("a"));
    const struct {
        int begins;
        bool loading, stillLoadingAfterOneEnd;
    } rows[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.begins);
        // A row with two or more begins leaves the root loading, since only one end follows: two
        // begins and one end leave 1. Each row has to start from zero.
        root->setIsLoading(0);
        for (int i = 0; i < row.begins; ++i)
            root->beginLoading();
        for (const ZKTreeItem* item :
             {static_cast<const ZKTreeItem*>(root.get()), static_cast<const ZKTreeItem*>(a.get())}) {
            EXPECT_EQ(item->isLoading(), row.loading);
            // The prediction is asked of the root and of its child, and must change nothing: the
            // real end below is then checked against the same column.
            EXPECT_EQ(item->willBeLoadingAfterOneEndLoading(), row.stillLoadingAfterOneEnd);
        }
        root->endLoading();
        EXPECT_EQ(root->isLoading(), row.stillLoadingAfterOneEnd);
    }
}

// The child joins with the counters its parent has at that time, so the parent's single end brings
// it back to zero. Without them it would raise events in the middle of the load.
TEST(ZKTreeItemEvents, NewChildOfAnObservedLoadingParentTakesItsState) {
    auto root = tree("root(a)");
    root->beginObservation();
    root->beginLoading();
    auto child = record("n");
    root->addChild(child);
    EXPECT_TRUE(child->isObservable());
    EXPECT_TRUE(child->isLoading());
    root->endLoading();
    EXPECT_FALSE(child->isLoading());
    root->deleteChild(child.get());
    EXPECT_FALSE(child->isLoading());
}

TEST_F(EventRoad, HandlersMayChangeTheTreeWhileEventsClimb) {
    // Each handler call deletes the container's children and adds one to the root; an add raised
    // from inside the will-event of another lands first.
    int added = 0;
    recorder.onCall = [&](const std::string& call) {
        if (call.starts_with("did")) container->deleteAllChilds();
        // The counter goes up before addChild runs, so nested calls see the new value and the
        // recursion stops at three. The will of x adds r0, whose will adds r1, whose will adds r2;
        // r2 lands first, then r1, then r0. The did of x then empties the container, which gives
        // the expected tree.
        if (added < 3) root->addChild(record("r" + std::to_string(added++)));
    };
    container->addChild(record("x"));
    recorder.onCall = nullptr;
    EXPECT_EQ(render(*root), "root(list(container),r2,r1,r0)");
}

// Deleting from a list of leaves brackets the list alone only where no child or item it holds can
// tell, when the bracket begins: one with a hook of its own (or its base's), or with children, still
// hears the end of the bracket, and in every case the observers hear what a deletion bracketing the
// whole list sends.
TEST(ZKTreeItemEvents, DeletingFromAListOfLeavesSendsWhatABracketOverTheWholeListSends) {
    // Kept and held are factories, not items, because each case is run twice and each run needs
    // fresh items.
    struct Case {
        const char* name;
        std::function<ZKTreeItemPtr()> kept;
        std::function<std::shared_ptr<RecordItem>()> held; // by the list
        long heard;                                         // ends of loading that write
        bool late = false; // the kept child joins as the deletion is announced
    };
    const auto plain = [] { return ZKTreeItemPtr(record("")); };
    const auto loud = [] { return std::shared_ptr<RecordItem>(ZKTreeItem::create<WritesWhenLoadEnds>()); };
    // The parent has no hook of its own; only its child writes, so the end of the load has to go
    // two levels down to be heard.
    const auto withChild = [] {
        auto parent = record("");
        parent->setIsGroup(true);
        auto deep = ZKTreeItem::create<WritesWhenLoadEnds>();
        deep->setID("deep");
        parent->addChild(deep);
        return ZKTreeItemPtr(parent);
    };
    const auto none = [] { return std::shared_ptr<RecordItem>(); };
    const std::vector<Case> cases = {
        {"plain records", plain, none, 0},
        {"a record with a loading hook", [&] { return ZKTreeItemPtr(loud()); }, none, 1},
        {"a record inheriting a loading hook", [] { return ZKTreeItemPtr(ZKTreeItem::create<InheritsLoadEnd>()); },
         none, 1},
        {"a record with a loading hook joining as the deletion is announced",
         [&] { return ZKTreeItemPtr(loud()); }, none, 1, true},
        {"a record with children", withChild, none, 1},
        {"a list holding an item with a loading hook", plain, loud, 1},
    };
    // Builds a fresh tree, deletes "a" and "b" by one of the two methods and returns the recorded
    // calls. Observation starts after the tree is complete, so only the deletion and what it sets
    // off are recorded.
    const auto run = [](const Case& c, bool ofLeaves) {
        auto root = tree("root()");
        auto container = ZKTreeItem::create<HolderItem>();
        container->setID("container");
        container->setIsGroup(true);
        root->addChild(container);
        for (const char* id : {"a", "b"})
            container->addChild(record(id));
        if (auto held = c.held()) {
            held->setID("held");
            container->setHeld(held);
        }
        auto kept = c.kept();
        kept->setID("kept");
        if (!c.late) container->addChild(kept);
        RecordingNotifier recorder;
        // Adds the kept child once the deletion has been announced but before it is done. In the
        // other cases the child already has a parent, so the handler does nothing.
        recorder.onCall = [&](const std::string& call) {
            if (call.starts_with("willArray") && !kept->parent()) container->addChild(kept);
        };
        root->setEventsNotifier(&recorder);
        root->beginObservation();
        const ZKTreeItemArray gone = {container->childWithId("a"), container->childWithId("b")};
        ofLeaves ? container->deleteChildsArrayOfLeaves(gone) : container->deleteChildsArray(gone);
        // The recorder is local to this run and is destroyed before the root, so it is detached
        // first.
        root->setEventsNotifier(nullptr);
        EXPECT_EQ(container->childItems(), ZKTreeItemArray{kept}) << c.name;
        EXPECT_FALSE(container->isLoading()) << c.name;
        EXPECT_FALSE(kept->isLoading()) << c.name;
        for (const auto& below : kept->childItems())
            EXPECT_FALSE(below->isLoading()) << c.name;
        if (container->held()) {
            EXPECT_FALSE(container->held()->isLoading()) << c.name;
        }
        return recorder.calls;
    };
    for (const auto& c : cases) {
        const Calls whole = run(c, false);
        EXPECT_EQ(run(c, true), whole) << c.name;
        // Equal lists alone could both lack the write. The only property written while the
        // recorder listens is the number a hook raises, so counting propDid shows how often an end
        // of loading was heard.
        EXPECT_EQ(std::ranges::count_if(whole, [](const std::string& call) { return call.starts_with("propDid"); }),
                  c.heard)
            << c.name;
    }
}

// Regression: ending a load walked the live children while a child's own end of load raised an
// event whose handler changed those children, so the walk read freed or moved elements.
TEST_F(EventRoad, HandlerChangingTheChildrenWhileALoadEndsIsSafe) {
    for (int i = 0; i < 8; ++i) {
        auto loud = ZKTreeItem::create<WritesWhenLoadEnds>();
        loud->setID("loud" + std::to_string(i));
        container->addChild(loud);
    }
    container->beginLoading();
    int added = 0;
    recorder.onCall = [&](const std::string& call) {
        // Reacts to the hook's write alone; the handler's own deletions and adds also raise events
        // and would otherwise call it again and again.
        if (call.rfind("propDid", 0) != 0) return;
        // Takes out the last child, often one the ending load has yet to reach, then adds four, so
        // the list both loses elements and outgrows its size: 9 children become 12 at the first
        // write.
        container->deleteChild(container->totalChildAtIndex(container->totalChildsCount() - 1).get());
        for (int i = 0; i < 4; ++i) container->addChild(record("new" + std::to_string(added++)));
    };
    container->endLoading();
    recorder.onCall = nullptr;
    // Children added while the load was ending must not keep a loading count that no later end
    // would take back.
    EXPECT_FALSE(container->isLoading());
    for (const auto& child : container->childItems())
        EXPECT_FALSE(child->isLoading()) << child->ID();
}

// Records before and between the children that hear the end of a load: the end still reaches each
// child once when a handler takes out a child already reached or moves one ahead of the others.
TEST_F(EventRoad, ALoadEndsOnceForEachChildWhenAHandlerShiftsTheList) {
    // A walk by index would go wrong in both cases. Dropping r0 while loud2 at index 2 is reached
    // moves r3 to index 2, and going on at 3 skips it. Moving loud8 to the front pushes loud2 to
    // index 3, where it would be ended twice.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"first child dropped", [&] { container->deleteChild(container->totalChildAtIndex(0).get()); }},
        {"last child moved first",
         [&] { container->moveChildToIndex(container->totalChildAtIndex(container->totalChildsCount() - 1)->ID(), 0); }},
    };
    for (const auto& [name, change] : cases) {
        // Empties the container of the fixture's item or of what the previous case left.
        container->deleteChildsArray(container->childItems());
        std::vector<std::shared_ptr<RecordItem>> children;
        for (int i = 0; i < 9; ++i) {
            const std::string id = std::to_string(i);
            // Indexes 2, 5 and 8 hear the end of the load, with two plain records before each. The
            // vector keeps dropped children alive for the checks below.
            children.push_back(i % 3 == 2 ? as(ZKTreeItem::create<WritesWhenLoadEnds>()) : record("r" + id));
            if (i % 3 == 2) children.back()->setID("loud" + id);
            container->addChild(children.back());
        }
        container->beginLoading();
        recorder.onCall = [&](const std::string& call) {
            if (call.starts_with("propDid") && container->totalChildsCount() > 1) change();
        };
        container->endLoading();
        recorder.onCall = nullptr;
        for (const auto& child : children) {
            EXPECT_FALSE(child->isLoading()) << name << ": " << child->ID();
            if (child->ID().starts_with("loud")) {
                // Number starts at 0 and each end that leaves the child not loading adds one: 0
                // would mean the end was missed, 2 that it came twice.
                EXPECT_EQ(child->number(), 1) << name << ": " << child->ID();
            }
        }
    }
}

} // namespace
