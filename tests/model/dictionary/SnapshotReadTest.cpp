#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemSnapshotRead.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Options = ZKTreeItemDictionary::Options;

ZKTreeItemPtr fromNodes(const ZKTreeItem& item) {
    return ZKTreeItemSnapshotRead::itemWithSnapshot(*item.snapshot(), Options::standard(),
                                                    ZKTreeItem::treeItemClass());
}

// The way the tree apart was made before: the snapshot encoded, then read.
ZKTreeItemPtr fromBytes(const ZKTreeItem& item) {
    const PropertyList::EncodeResult encoded = ZKTreeItemDictionary::toBinaryPropertyList(*item.snapshot());
    EXPECT_FALSE(encoded.error);
    return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(encoded.bytes, Options::standard(),
                                                            ZKTreeItem::treeItemClass())
        .item;
}

// Both trees store the same, and write the same bytes once their repaired ids are set alike.
void expectMadeAsRead(const ZKTreeItem& item) {
    const ZKTreeItemPtr made = fromNodes(item);
    const ZKTreeItemPtr read = fromBytes(item);
    ASSERT_TRUE(made);
    ASSERT_TRUE(read);
    EXPECT_EQ(storedFormMaskingFreshIds(*made), storedFormMaskingFreshIds(*read));
    EXPECT_EQ(maskedFreshIds(*made), maskedFreshIds(*read));
    if (storedFormMaskingFreshIds(*read) == ZKTreeItemDictionary::description(*read)) {
        EXPECT_TRUE(made->isEqual(*read));
        EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*made).bytes,
                  ZKTreeItemDictionary::toBinaryPropertyList(*read).bytes);
    }
}

// Random trees of every value kind, held items, nested payloads, repeated ids; edited between
// rounds, so that later snapshots share the nodes of the earlier ones.
TEST(SnapshotReadTest, RandomTreesAreMadeFromTheirNodesAsReadFromTheirBytes) {
    SeededRandom random("snapshot read");
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ZKTreeItemPtr root = randomKindsTree(random);
        expectMadeAsRead(*root);
        const ZKTreeItemArray all = root->allElementsArrayWithRoot(false);
        if (all.empty()) continue;
        const ZKTreeItemPtr edited = all[random.below(all.size())];
        if (auto* kinds = dynamic_cast<KindsItem*>(edited.get()))
            kinds->setLabel("edited " + std::to_string(round));
        else
            edited->deleteFromParent();
        expectMadeAsRead(*root);
    }
}

// Values at the edges of what the codec stores and reads back as they were.
TEST(SnapshotReadTest, HostileValuesAreMadeAsRead) {
    using Array = Value::Array;
    using Dictionary = Value::Dictionary;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    Value deep = Value(Array{});
    for (int i = 0; i < 100; ++i)
        deep = Value(Array{deep, i});
    struct Case {
        const char* name;
        std::function<void(KindsItem&)> set;
    };
    const Case cases[] = {
        {"text with NUL and astral characters",
         [](KindsItem& item) { item.setLabel(std::string("a\0b 🍅 \xF4\x8F\xBF\xBF", 14)); }},
        {"long text, repeated",
         [](KindsItem& item) {
             item.setLabel(std::string(5000, 'x'));
             item.setNote(std::string(5000, 'x'));
         }},
        {"empty note", [](KindsItem& item) { item.setNote(std::string()); }},
        {"UUID-like ids of mixed case",
         [](KindsItem& item) { item.setID("AbCdEf01-2345-6789-abcd-ef0123456789"); }},
        {"negative zero", [](KindsItem& item) { item.setRatio(-0.0); }},
        {"not a number", [=](KindsItem& item) { item.setRatio(nan); }},
        {"infinities",
         [=](KindsItem& item) {
             item.setRatio(-infinity);
             item.setPayload(Value(Array{infinity, -infinity}));
         }},
        {"smallest and largest numbers",
         [](KindsItem& item) {
             item.setCount(std::numeric_limits<std::int64_t>::min());
             item.setBig(std::numeric_limits<std::uint64_t>::max());
             item.setRatio(std::numeric_limits<double>::denorm_min());
             item.setPayload(Value(Array{std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::uint64_t>::max(), 1e308}));
         }},
        {"dates far away, in whole seconds",
         [](KindsItem& item) {
             item.setWhen({-62'135'596'800.0});
             item.setPayload(Value(Array{Value::date(253'402'300'799.0), Value::date(-1e12)}));
         }},
        {"deeply nested payload", [=](KindsItem& item) { item.setPayload(deep); }},
        {"payload with none, empty data and odd keys",
         [](KindsItem& item) {
             item.setPayload(Value(Dictionary{{"", Value()},
                                              {"children", Value(Array{Value(), Value(Value::Data{})})},
                                              {"className", "RecordItem"},
                                              {"id", Value(Dictionary{})}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<KindsItem> root = kindsTree();
        c.set(*root);
        auto child = ZKTreeItem::create<KindsItem>();
        child->setID("child");
        c.set(*child);
        root->addChild(child);
        expectMadeAsRead(*root);
    }
}

// The file counts dates from 2001, so a fraction finer than a double holds at that distance is
// rounded on the way through the bytes; made from the nodes, the date is the live tree's.
TEST(SnapshotReadTest, DatesKeepFractionsTheFileWouldRound) {
    const std::shared_ptr<KindsItem> root = kindsTree();
    root->setWhen({0.1});
    const auto made = std::dynamic_pointer_cast<KindsItem>(fromNodes(*root));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->when().secondsSince1970, 0.1);
    const auto read = std::dynamic_pointer_cast<KindsItem>(fromBytes(*root));
    ASSERT_TRUE(read);
    EXPECT_NE(read->when().secondsSince1970, 0.1);
    EXPECT_EQ(ZKTreeItemDictionary::toBinaryPropertyList(*made).bytes,
              ZKTreeItemDictionary::toBinaryPropertyList(*root).bytes);
}

// A merge works on the tree made from the nodes where it worked on the tree read from the bytes:
// dates the file rounds (on items, held items and in payloads) must not make it decide otherwise,
// whatever the other side changed.
TEST(SnapshotReadTest, AMergeOverTheTreeFromTheNodesStoresAsOneOverTheTreeFromTheBytes) {
    const auto find = [](const ZKTreeItem& root, const std::string& id) -> ZKTreeItemPtr {
        for (const ZKTreeItemPtr& item : root.allElementsArrayWithRoot(false))
            if (item->ID() == id) return item;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<void(ZKTreeItem&)> change; // the other side's, on its copy
    };
    const Case cases[] = {
        {"nothing", [](ZKTreeItem&) {}},
        {"the root's label", [](ZKTreeItem& root) { dynamic_cast<KindsItem&>(root).setLabel("theirs"); }},
        {"a date the file rounds",
         [&](ZKTreeItem& root) { std::dynamic_pointer_cast<KindsItem>(find(root, "k"))->setWhen({5.0}); }},
        {"a held item's text",
         [&](ZKTreeItem& root) { std::dynamic_pointer_cast<KindsItem>(find(root, "k"))->held()->setText("t"); }},
        {"the item deleted", [&](ZKTreeItem& root) { find(root, "k")->deleteFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<KindsItem> live = kindsTree();
        live->setWhen({0.1});
        auto k = ZKTreeItem::create<KindsItem>();
        k->setID("k");
        k->setWhen({-0.3});
        k->setPayload(Value(Value::Array{Value::date(0.25)}));
        k->setHeld(record("kh"));
        live->addChild(k);
        const ZKTreeItemPtr base = fromBytes(*live);
        const auto mergedOver = [&](ZKTreeItemPtr mine) {
            const ZKTreeItemPtr other = fromBytes(*live);
            c.change(*other);
            mine->configureTreeItemWithVersionUsingBase(*other, base.get(), ZKTreeItem::mergeOption());
            return ZKTreeItemDictionary::toBinaryPropertyList(*mine).bytes;
        };
        EXPECT_EQ(mergedOver(fromNodes(*live)), mergedOver(fromBytes(*live)));
    }
}

} // namespace
