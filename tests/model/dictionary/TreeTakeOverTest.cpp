#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemTakeOver.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

std::string bytes(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toBinaryPropertyList(item).bytes;
}

std::shared_ptr<RecordItem> group(const std::string& id, const std::vector<std::string>& children) {
    auto item = record(id);
    item->setIsGroup(true);
    for (const std::string& child : children)
        item->addChild(record(child));
    return item;
}

// Both ways a read tree is taken: whole, or into the live items of the same ids.
using Take = void (*)(ZKTreeItem&, ZKTreeItem&);
const std::pair<const char*, Take> kTakes[] = {{"tree", &ZKTreeItemTakeOver::takeOverTree},
                                               {"matching", &ZKTreeItemTakeOver::takeOverMatching}};

// A load fills the live root with the tree it read: the root then stores what was read, holds the
// read items themselves (no second copy of a large tree), and announces their changes as its own.
TEST(TreeTakeOverTest, TheLiveRootHoldsTheReadItemsThemselvesAndAnnouncesTheirChanges) {
    const auto read = kindsTree();
    const std::string stored = bytes(*read);
    const ZKTreeItemArray readChildren = read->childItems();
    auto live = ZKTreeItem::create<KindsItem>();
    live->addChild(record("made before the load"));
    RecordingNotifier notifier;
    live->setEventsNotifier(&notifier);
    live->beginObservation();

    ZKTreeItemTakeOver::takeOverTree(*live, *read);

    EXPECT_EQ(bytes(*live), stored);
    EXPECT_EQ(live->childItems(), readChildren);
    for (const auto& child : live->childItems())
        EXPECT_EQ(child->parent(), live.get());
    EXPECT_EQ(read->totalChildsCount(), 0u);

    notifier.calls.clear();
    static_cast<RecordItem&>(*live->childWithId("a")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    live->setEventsNotifier(nullptr);
}

// A server tree taken into a live one the screens hold: the live items stay, and an item without
// children of its own takes the read children themselves, at any depth and in held items too; one
// with children takes those it lacks.
TEST(TreeTakeOverTest, ALiveTreeKeepsItsItemsAndTakesTheReadChildrenWhereItHasNone) {
    auto live = ZKTreeItem::create<HolderItem>();
    const auto keep = group("keep", {"k1"}), empty = group("empty", {});
    live->addChild(keep);
    live->addChild(empty);
    const auto held = group("h", {});
    live->setHeld(held);

    const ZKTreeItemPtr k1 = keep->childWithId("k1");

    auto read = ZKTreeItem::create<HolderItem>();
    const auto readKeep = group("keep", {"k0", "k1", "k2"}), readFresh = group("fresh", {"n1"});
    read->addChild(readKeep);
    const auto readEmpty = group("empty", {"e1", "e2"});
    read->addChild(readEmpty);
    read->addChild(readFresh);
    read->setHeld(group("h", {"h1"}));
    read->setNumber(3);
    const std::string stored = bytes(*read);
    const ZKTreeItemArray readChildren = readEmpty->childItems(), readHeldChildren = read->held()->childItems();
    const ZKTreeItemPtr k0 = readKeep->childWithId("k0"), k2 = readKeep->childWithId("k2");

    ZKTreeItemTakeOver::takeOverMatching(*live, *read);

    EXPECT_EQ(bytes(*live), stored);
    EXPECT_EQ(live->childWithId("keep"), keep);
    EXPECT_EQ(live->childWithId("empty"), empty);
    EXPECT_EQ(live->held(), held);
    EXPECT_EQ(empty->childItems(), readChildren);
    // Beside its own children, a list takes the read ones it lacks, in the read order.
    EXPECT_EQ(keep->childItems(), (ZKTreeItemArray{k0, k1, k2}));
    EXPECT_EQ(live->childWithId("fresh"), readFresh);
    for (const auto& child : keep->childItems())
        EXPECT_EQ(child->parent(), keep.get());
    EXPECT_EQ(held->childItems(), readHeldChildren);
    for (const auto& child : empty->childItems())
        EXPECT_EQ(child->parent(), empty.get());
}

// The live tree's snapshot taken before (each sync stores one) and the read tree's (built where it
// was read) must not leave a stale node: what is stored after the take is the tree taken, and an
// edit of a taken child is announced by the live tree.
TEST(TreeTakeOverTest, ALiveTreeSnapshottedBeforeStoresAndAnnouncesTheTakenChildren) {
    auto live = ZKTreeItem::create<HolderItem>();
    live->addChild(group("outer", {}));
    live->childWithId("outer")->addChild(group("inner", {}));
    live->setHeld(group("h", {}));
    RecordingNotifier notifier;
    live->setEventsNotifier(&notifier);
    live->beginObservation();
    (void)live->snapshot();

    auto read = ZKTreeItem::create<HolderItem>();
    read->addChild(group("outer", {}));
    read->childWithId("outer")->addChild(group("inner", {"r1", "r2"}));
    read->setHeld(group("h", {"h1"}));
    const std::string stored = bytes(*read);
    (void)read->snapshot();

    ZKTreeItemTakeOver::takeOverMatching(*live, *read);

    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, stored);
    notifier.calls.clear();
    auto inner = live->childWithId("outer")->childWithId("inner");
    static_cast<RecordItem&>(*inner->childWithId("r1")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    notifier.calls.clear();
    static_cast<RecordItem&>(*live->held()->childWithId("h1")).setText("edited");
    EXPECT_FALSE(notifier.calls.empty());
    EXPECT_NE(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, stored);
    live->setEventsNotifier(nullptr);
}

// A list taken whole joins at the depth it ends with, the live tree's own (none, or the brackets of
// a change the take runs in), not the taker's bracket alone: a taken child stays loading exactly as
// long as the tree does, and announces its edits after.
TEST(TreeTakeOverTest, ChildrenTakenWholeLoadAsLongAsTheLiveTreeDoes) {
    for (int brackets : {0, 1, 2}) {
        SCOPED_TRACE(brackets);
        auto live = ZKTreeItem::create<HolderItem>();
        live->addChild(group("outer", {}));
        RecordingNotifier notifier;
        live->setEventsNotifier(&notifier);
        live->beginObservation();
        auto read = ZKTreeItem::create<HolderItem>();
        read->addChild(group("outer", {"r1", "r2"}));

        for (int i = 0; i < brackets; ++i)
            live->beginLoading();
        ZKTreeItemTakeOver::takeOverMatching(*live, *read);
        const ZKTreeItemPtr taken = live->childWithId("outer")->childWithId("r1");
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->isLoading(), brackets > 0);
        for (int i = 0; i < brackets; ++i)
            live->endLoading();
        EXPECT_FALSE(taken->isLoading());
        EXPECT_FALSE(live->childWithId("outer")->isLoading());

        notifier.calls.clear();
        static_cast<RecordItem&>(*taken).setText("edited");
        EXPECT_FALSE(notifier.calls.empty());
        live->setEventsNotifier(nullptr);
    }
}

// A list taken whole keeps the read list's node, made with the read tree, once its held items
// have nodes of their own; a held item that takes read children after it (all of them, those it
// lacks, or those of an item it holds in turn) must drop that node, in a tree stored before or
// never, and the stored tree must follow every edit after the take.
TEST(TreeTakeOverTest, AListTakenWithItsReadNodeStoresWhatItsHeldItemsTakeAfter) {
    const auto nested = [](const std::vector<std::string>& children) {
        auto held = ZKTreeItem::create<HolderItem>();
        held->setID("h");
        held->setHeld(group("hh", children));
        return held;
    };
    const struct {
        const char* name;
        std::function<std::shared_ptr<RecordItem>()> live, read;
    } helds[] = {
        {"the same", [] { return group("h", {"h1"}); }, [] { return group("h", {"h1"}); }},
        {"taking every child", [] { return group("h", {}); }, [] { return group("h", {"h1", "h2"}); }},
        {"taking the children it lacks", [] { return group("h", {"h1"}); },
         [] { return group("h", {"h0", "h1", "h2"}); }},
        {"holding one that takes them", [&] { return nested({}); }, [&] { return nested({"h1", "h2"}); }},
    };
    for (const auto& held : helds) {
        for (const bool stored : {false, true}) {
            SCOPED_TRACE(std::string(held.name) + (stored ? ", stored" : ", never stored"));
            auto live = ZKTreeItem::create<HolderItem>();
            live->setHeld(held.live());
            if (stored) (void)live->snapshot();
            auto read = ZKTreeItem::create<HolderItem>();
            read->addChild(record("r1"));
            read->addChild(group("r2", {"r3"}));
            read->setHeld(held.read());
            const std::string readBytes = bytes(*read);
            ZKTreeItemTakeOver::prepare(*read);

            ZKTreeItemTakeOver::takeOverMatching(*live, *read);
            EXPECT_EQ(bytes(*live), readBytes);
            EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, readBytes);

            const auto text = [](const ZKTreeItemPtr& item) { static_cast<RecordItem&>(*item).setText("edited"); };
            const std::vector<std::pair<const char*, std::function<void()>>> edits = {
                {"a taken child", [&] { text(live->childWithId("r2")->childWithId("r3")); }},
                {"the held item", [&] { live->held()->setNumber(2); }},
                {"a child of the held item", [&] { live->held()->addChild(record("h9")); }},
                {"what the held item holds",
                 [&] {
                     if (const auto h = std::dynamic_pointer_cast<HolderItem>(live->held()); h && h->held())
                         h->held()->addChild(record("hh9"));
                 }},
                {"the list", [&] { live->addChild(record("r9")); }},
            };
            for (const auto& [what, edit] : edits) {
                SCOPED_TRACE(what);
                edit();
                EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, bytes(*live));
            }
        }
    }
}

// Configuring keeps an item's own value over an equal read one (0 over -0, 1 over true), which
// stores other bytes: a list taken whole may then not keep the read list's node.
TEST(TreeTakeOverTest, AListTakenWholeStoresItsOwnValuesWhereTheReadOnesAreEqualButStoredOtherwise) {
    const struct {
        const char* name;
        std::function<void(KindsItem&)> live, read;
    } cases[] = {
        {"0 and -0", [](KindsItem& k) { k.setRatio(0.0); }, [](KindsItem& k) { k.setRatio(-0.0); }},
        {"-0 and 0", [](KindsItem& k) { k.setRatio(-0.0); }, [](KindsItem& k) { k.setRatio(0.0); }},
        {"1 and true", [](KindsItem& k) { k.setPayload(Value(1)); }, [](KindsItem& k) { k.setPayload(Value(true)); }},
        {"in an array", [](KindsItem& k) { k.setPayload(Value(Value::Array{Value(1.0)})); },
         [](KindsItem& k) { k.setPayload(Value(Value::Array{Value(1)})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto live = ZKTreeItem::create<KindsItem>();
        live->setID("k");
        c.live(*live);
        auto read = ZKTreeItem::create<KindsItem>();
        read->setID("k");
        c.read(*read);
        read->addChild(record("r1"));
        ZKTreeItemTakeOver::prepare(*read);

        ZKTreeItemTakeOver::takeOverMatching(*live, *read);
        ASSERT_EQ(live->totalChildsCount(), 1u);
        EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, bytes(*live));
    }
}

// A load builds the read tree's id index where it reads the tree, and the live tree keeps it, so
// that the first add after a load does not build it on the main thread. Kept, it must list exactly
// the live tree's items: a taken item's id is refused to an add, an id that left with the live
// items the take replaced (or that only a held item has) is free, and the read tree's own items,
// freed after the take, are not looked at again.
TEST(TreeTakeOverTest, TheLiveTreeKeepsTheReadTreesIdIndexListingExactlyItsItems) {
    for (const auto& [name, take] : kTakes) {
        SCOPED_TRACE(name);
        auto live = ZKTreeItem::create<HolderItem>();
        live->addChild(group("keep", {"k1"}));
        live->addChild(group("empty", {}));
        live->addChild(group("gone", {"g1"}));
        live->setHeld(group("h", {}));

        auto read = ZKTreeItem::create<HolderItem>();
        read->addChild(group("keep", {"k1", "k2"}));
        read->addChild(group("empty", {"e1", "e2"}));
        read->addChild(group("fresh", {"n1"}));
        read->setHeld(group("h", {"h1"}));
        ZKTreeItemTakeOver::prepare(*read);
        const std::string readRootId = read->ID();

        take(*live, *read);
        read.reset();
        EXPECT_TRUE(live->isTreeIndexed());
        // Below the top, so that an id of the top's children is not refused as a sibling's.
        const auto probe = group("probe", {});
        ASSERT_TRUE(live->addChild(probe));

        const std::vector<std::pair<std::string, bool>> adds = {
            {"k1", true},  {"k2", true},    {"e1", true},  {"e2", true},    {"n1", true},
            {"keep", true}, {"fresh", true}, {readRootId, true},
            {"gone", false}, {"g1", false}, {"h1", false}, {"new", false}};
        for (const auto& [id, taken] : adds) {
            SCOPED_TRACE(id);
            auto added = record(id);
            ASSERT_TRUE(probe->addChild(added));
            EXPECT_EQ(added->ID() != id, taken) << "an id is renewed exactly when the tree holds it";
            EXPECT_TRUE(probe->deleteChild(added.get()));
        }
    }
}

// A list that had no children takes the read list and its index whole: after the take it must
// find, add, delete and store its children as a list built child by child would, and a restart
// must read back what it stores.
TEST(TreeTakeOverTest, AListTakenWholeAddsDeletesAndStoresAsOneBuiltChildByChild) {
    for (const auto& [name, take] : kTakes) {
        SCOPED_TRACE(name);
        auto live = ZKTreeItem::create<HolderItem>();
        live->addChild(group("empty", {}));
        (void)live->snapshot();
        auto read = ZKTreeItem::create<HolderItem>();
        read->addChild(group("empty", {"e1", "e2", "e3"}));
        ZKTreeItemTakeOver::prepare(*read);

        take(*live, *read);
        read.reset();
        const ZKTreeItemPtr list = live->childWithId("empty");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->totalChildsCount(), 3u);
        ASSERT_TRUE(list->addChild(record("e4")));
        EXPECT_TRUE(list->deleteChild(list->childWithId("e1").get()));
        list->deleteChildsByIDSArray({"e3"});

        auto built = ZKTreeItem::create<HolderItem>();
        built->setID(live->ID());
        built->addChild(group("empty", {"e2", "e4"}));
        EXPECT_EQ(bytes(*live), bytes(*built));
        EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, bytes(*live));
        for (const char* id : {"e2", "e4"}) {
            ASSERT_TRUE(list->childWithId(id)) << id;
            EXPECT_EQ(list->childWithId(id)->parent(), list.get()) << id;
        }
        EXPECT_FALSE(list->childWithId("e1"));
        EXPECT_FALSE(list->childWithId("e3"));

        const ZKTreeItemPtr restarted =
            ZKTreeItemDictionary::itemWithDictionary(Value(ZKTreeItemDictionary::toDictionary(*live)));
        ASSERT_TRUE(restarted);
        EXPECT_EQ(bytes(*restarted), bytes(*live));
    }
}

// A live list holding a few items of its own (a new device's default task) takes the read list
// whole with its own items in place of the read ones of their ids: the tree stores what was read,
// in the read order; its own items stay, configured from the read ones (one absent from the read
// list leaves); every child knows its parent, none stays loading, edits of both kinds are
// announced and stored, and the id index names exactly the tree's items.
TEST(TreeTakeOverTest, AListWithItemsOfItsOwnTakesTheReadListWithThemInTheirPlaces) {
    const struct {
        const char* name;
        std::string live, read;
        bool held;
    } cases[] = {
        {"its own item first", "root(list(a))", "root(list(a,b,c))", false},
        {"its own item last", "root(list(c))", "root(list(a,b,c))", false},
        {"its own item absent from the read list", "root(list(x))", "root(list(a,b,c))", false},
        {"two of its own in another order", "root(list(c,a))", "root(list(a,b,c))", false},
        {"one of its own in the read list, one not", "root(list(x,b))", "root(list(a,b,c))", false},
        {"its own item holding children the read one lacks", "root(list(b(b1)))", "root(list(a,b(b0,b1,b2),c))",
         false},
        {"its own item without the read one's children", "root(list(b))", "root(list(a,b(b1,b2),c))", false},
        {"a held list", "root(list(b))", "root(list(a,b,c))", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A held list is the root's held item, the shape's root standing for the holder.
        const auto build = [&](const std::string& shape, const std::string& text) -> ZKTreeItemPtr {
            const ZKTreeItemPtr built = tree(shape);
            for (const auto& item : built->allElementsArrayWithRoot(false))
                static_cast<RecordItem&>(*item).setText(text + " " + item->ID());
            if (!c.held) return built;
            auto holder = ZKTreeItem::create<HolderItem>();
            holder->setID("root");
            const ZKTreeItemPtr list = built->childWithId("list");
            list->deleteFromParent();
            holder->setHeld(std::static_pointer_cast<RecordItem>(list));
            return holder;
        };
        const auto listOf = [&](const ZKTreeItemPtr& root) {
            return c.held ? ZKTreeItemPtr(static_cast<HolderItem&>(*root).held()) : root->childWithId("list");
        };
        ZKTreeItemPtr live = build(c.live, "live"), read = build(c.read, "read");
        const ZKTreeItemPtr list = listOf(live), readList = listOf(read);
        const ZKTreeItemArray own = list->allElementsArrayWithRoot(false);
        const std::string readShape = render(*readList), stored = bytes(*read);
        RecordingNotifier notifier;
        live->setEventsNotifier(&notifier);
        live->beginObservation();
        ZKTreeItemTakeOver::prepare(*read);

        ZKTreeItemTakeOver::takeOverMatching(*live, *read);
        read.reset();

        EXPECT_EQ(render(*list), readShape);
        EXPECT_EQ(bytes(*live), stored);
        EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, stored);
        for (const ZKTreeItemPtr& mine : own) {
            if (readShape.find(mine->ID()) == std::string::npos) {
                EXPECT_EQ(mine->parent(), nullptr) << mine->ID();
                EXPECT_FALSE(list->childWithId(mine->ID(), true)) << mine->ID();
            } else {
                EXPECT_EQ(list->childWithId(mine->ID(), true), mine) << mine->ID();
            }
        }
        std::function<void(const ZKTreeItem&)> check = [&](const ZKTreeItem& item) {
            EXPECT_FALSE(item.isLoading()) << item.ID();
            for (const auto& child : item.fastEnumerator()) {
                EXPECT_EQ(child->parent(), &item) << child->ID();
                check(*child);
            }
        };
        check(*list);

        for (const char* id : {"a", "b", "b1"}) {
            SCOPED_TRACE(id);
            const ZKTreeItemPtr edited = list->childWithId(id, true);
            if (!edited) continue;
            notifier.calls.clear();
            static_cast<RecordItem&>(*edited).setText("edited");
            EXPECT_FALSE(notifier.calls.empty());
            EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*live->snapshot()).bytes, bytes(*live));
        }
        live->setEventsNotifier(nullptr);

        if (c.held) continue; // a held subtree is not indexed
        EXPECT_TRUE(live->isTreeIndexed());
        const auto probe = group("probe", {});
        ASSERT_TRUE(live->addChild(probe));
        for (const char* id : {"list", "a", "b", "c", "b0", "b1", "b2", "x"}) {
            SCOPED_TRACE(id);
            auto added = record(id);
            ASSERT_TRUE(probe->addChild(added));
            EXPECT_EQ(added->ID() != id, list->childWithId(id, true) || std::string(id) == "list")
                << "an id is renewed exactly when the tree holds it";
            EXPECT_TRUE(probe->deleteChild(added.get()));
        }
    }
}

} // namespace
