/*
 * Checks that an item tree survives the trip to a dictionary value or a binary archive and back,
 * and that configuring an existing tree changes it in place. Most tests build a tree from a short
 * text such as r(a,b), feed it a hand-made dictionary, and compare the rendered ids, object
 * identity, parent links or captured log lines. Properties, held items and children follow
 * different rules: a bad property leaves the value in place, while a bad child entry is dropped.
 * Functions that return an error are checked with EXPECT_FALSE when they should succeed.
 */
#include "model/ZKTreeItemDictionary.h"

#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

using namespace ZKTreeItemDictionary;

namespace {

// Joins the keys in the dictionary's own iteration order. The expected strings are alphabetical,
// so these comparisons also depend on the dictionary iterating its keys in sorted order.
std::string keys(const Value& dictionary) {
    std::string text;
    for (const auto& [key, value] : dictionary.dictionary())
        text += (text.empty() ? "" : ",") + key;
    return text;
}

// Gives the smallest complete child entry: an id, a class and an empty children list, but no text.
// Tests add or overwrite single keys on the result.
Value::Dictionary recordDictionary(const std::string& id, const std::string& className = "RecordItem") {
    return {{"id", id}, {"className", className}, {"children", Value(Value::Array{})}};
}

// The id is fixed to "root" on purpose to remember: configuring tree r(a,b) with this value under
// the standard options also renames the receiver, which is why later renderings start with root
// and not r.
Value dictionaryWithChildren(Value::Array children) {
    return Value(
        Value::Dictionary{{"id", "root"}, {"className", "ZKTreeItem"}, {"children", std::move(children)}});
}

TEST(ZKTreeItemDictionaryTest, WritesChildrenIdPresentKeysAndClassName) {
    auto root = kindsTree();
    const Value dictionary(toDictionary(*root));
    // The note key of this class is absent from the list, because a property without a value
    // writes no key. A new property that has a value in kindsTree must be added here and to the
    // plistlib listing in the file tests.
    EXPECT_EQ(keys(dictionary),
              "big,children,className,count,flag,held,id,isExpanded,isGroup,label,payload,ratio,when");
    EXPECT_EQ(dictionary["className"], Value("KindsItem"));
    // UINT64_MAX does not fit a signed 64-bit integer, so this fails if the value passes through
    // one on its way into the dictionary.
    EXPECT_EQ(dictionary["big"], Value(UINT64_MAX));
    // The half second shows that fractions are kept. It is exact in binary floating point, so
    // comparing for equality is sound.
    EXPECT_EQ(dictionary["when"], Value::date(1700000000.5));
    // The held item is its own item dictionary; a child without children has an empty list.
    EXPECT_EQ(keys(dictionary["held"]), "children,className,id,isExpanded,isGroup,number,text");
    const Value& children = dictionary["children"];
    // This is an assertion and not an expectation because the lines below index the array, which
    // would be undefined with fewer entries.
    ASSERT_EQ(children.array().size(), 2u);
    EXPECT_EQ(children.array()[0]["id"], Value("a"));
    EXPECT_TRUE(children.array()[0]["children"].isArray());
    EXPECT_TRUE(children.array()[0]["children"].array().empty());
    EXPECT_EQ(children.array()[1]["className"], Value("SubRecordItem"));
    // A missing text leaves its key out.
    EXPECT_TRUE(children.array()[1]["text"].isNone());
    EXPECT_NE(description(*root).find("\"KindsItem\""), std::string::npos);
}

TEST(ZKTreeItemDictionaryTest, HiddenChildrenAreWrittenToo) {
    auto root = tree("r(a,b)");
    // Writing goes over the complete child list and not the visible one. Otherwise saving a
    // filtered tree would lose its hidden items.
    root->childWithId("a")->setIsHidden(true);
    EXPECT_EQ(Value(toDictionary(*root))["children"].array().size(), 2u);
}

TEST(ZKTreeItemDictionaryTest, ItemFromItsDictionaryEqualsTheOriginal) {
    auto root = kindsTree();
    // No receiver class is passed, so the class comes from the className entry alone. The cast to
    // KindsItem further down proves that it was followed.
    ZKTreeItemPtr read = itemWithDictionary(Value(toDictionary(*root)));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*root));
    EXPECT_EQ(render(*read), "root(a,b)");
    EXPECT_FALSE(read->needsReloading());
    auto kinds = std::dynamic_pointer_cast<KindsItem>(read);
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->big(), UINT64_MAX);
    EXPECT_EQ(kinds->payload(), root->payload());
    ASSERT_TRUE(kinds->held());
    // Owner and parent are plain pointers that no dictionary contains. Reading has to set them to
    // the new objects, and comparing with kinds.get() shows that they do not refer to the original
    // tree.
    EXPECT_EQ(kinds->held()->ownerObject(), kinds.get());
    EXPECT_EQ(kinds->childWithId("a")->parent(), kinds.get());
}

TEST(ZKTreeItemDictionaryTest, ClassNameChoosesTheClassWithinTheReceiver) {
    struct Case {
        // Held as a Value and not as text, so that the table can also offer a number and an empty
        // value as class names.
        Value className;
        const ZKTreeItemClass& receiver;
        std::string expected;
    };
    // The named class is used only if it is the receiver or derives from it; otherwise the
    // receiver's own class is made. So SubRecordItem read through ZKTreeItem stays SubRecordItem,
    // while TitledItem read through RecordItem becomes a RecordItem. An unknown name, a number or
    // no value falls back in the same way and still yields an item with the stored id.
    const Case cases[] = {
        {"SubRecordItem", ZKTreeItem::treeItemClass(), "SubRecordItem"},
        {"NoSuchClass", ZKTreeItem::treeItemClass(), "ZKTreeItem"},
        {"NoSuchClass", RecordItem::treeItemClass(), "RecordItem"},
        {"TitledItem", RecordItem::treeItemClass(), "RecordItem"}, // not a record class
        {42, RecordItem::treeItemClass(), "RecordItem"},           // no text
        {Value(), SubRecordItem::treeItemClass(), "SubRecordItem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.debugDescription() + " into " + c.receiver.name());
        Value::Dictionary dictionary = recordDictionary("x");
        dictionary["className"] = c.className;
        ZKTreeItemPtr item = itemWithDictionary(Value(dictionary), {}, c.receiver);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->zkClassName(), c.expected);
        EXPECT_EQ(item->ID(), "x");
    }
    // The fallback to the receiver's class applies to dictionaries only. A value that is no
    // dictionary gives a null item, so callers have to check the result.
    EXPECT_FALSE(itemWithDictionary(Value()));
    EXPECT_FALSE(itemWithDictionary(Value("text")));
}

// Separates two kinds of missing input. A dictionary without a key leaves that property alone,
// whereas a value that is not a dictionary resets the properties and removes the children. The id
// survives both.
TEST(ZKTreeItemDictionaryTest, MissingKeysKeepValuesAndIdNoDictionaryGivesDefaults) {
    auto item = ZKTreeItem::create<KindsItem>();
    item->setNote("x");
    item->setCount(9);
    const std::string id = item->ID();
    configureWithDictionary(*item, Value(Value::Dictionary{{"label", "t"}}));
    EXPECT_EQ(item->note(), "x");
    EXPECT_EQ(item->count(), 9);
    EXPECT_EQ(item->label(), "t");
    EXPECT_EQ(item->ID(), id);

    auto root = kindsTree();
    // Set to 1 so that it differs from the default of 5; the check below can then tell a reset
    // from a value that was merely left in place.
    root->setCount(1);
    configureWithDictionary(*root, Value());
    EXPECT_EQ(root->totalChildsCount(), 0u);
    EXPECT_EQ(root->count(), 5); // its default
    EXPECT_EQ(root->ID(), "root");
}

TEST(ZKTreeItemDictionaryTest, OptionsDecideOnIdsPropertiesAndDefaults) {
    const Options standard;
    EXPECT_EQ(standard.optionName(), "standard");
    EXPECT_TRUE(standard.shouldUseStandardPropertiesConfiguration() &&
                standard.shouldUseStandardChildsConfiguration() &&
                standard.shouldRemoveAllChildsBeforeConfigureNew() && standard.shouldUseDefaultValues() &&
                standard.shouldUpdateID());
    // Only the second flag is on. Properties, defaults and id updates are all off, which the item
    // below shows by keeping its own values.
    const Options named("Pomodoro_StorageVersion-2.0", false, true, false, false, false);
    const Options copy = named;
    EXPECT_EQ(copy.optionName(), "Pomodoro_StorageVersion-2.0");
    EXPECT_FALSE(copy.shouldUseStandardPropertiesConfiguration() ||
                 copy.shouldRemoveAllChildsBeforeConfigureNew());

    auto item = ZKTreeItem::create<KindsItem>();
    item->setID("mine");
    item->setCount(9);
    // Both keys are valid and would be taken under the standard options. Here id stays "mine"
    // because ids are not updated, and count stays 9 because properties are not configured.
    item->configureWithDictionary(Value(Value::Dictionary{{"id", "theirs"}, {"count", 1}}), named);
    EXPECT_EQ(item->ID(), "mine");
    EXPECT_EQ(item->count(), 9);
    // Under the standard options this call would put count back to 5, as the test before this one
    // shows.
    item->configureWithDictionary(Value(), named); // no defaults either
    EXPECT_EQ(item->count(), 9);
}

TEST(ZKTreeItemDictionaryTest, ReconciliationKeepsChildObjectsByIdInAnyOrder) {
    auto root = tree("r(a,b,c)");
    // These shared pointers serve two ends: they let the test compare object identity after each
    // rebuild, and they keep b alive after the tree drops it so that its links can be inspected.
    const ZKTreeItemPtr a = root->childWithId("a"), b = root->childWithId("b"), c = root->childWithId("c");

    auto updated = recordDictionary("b");
    updated["text"] = "new";
    configureWithDictionary(*root, dictionaryWithChildren({Value(recordDictionary("a")), Value(updated),
                                                           Value(recordDictionary("c"))}));
    EXPECT_EQ(render(*root), "root(a,b,c)");
    // Same object, new content. Code that holds a pointer to a child relies on a reload updating
    // that child and not replacing it.
    EXPECT_EQ(root->childWithId("b"), b);
    EXPECT_EQ(std::dynamic_pointer_cast<RecordItem>(b)->text(), "new");

    // Another order, one child dropped and a new one of the class its dictionary names.
    configureWithDictionary(*root, dictionaryWithChildren({Value(recordDictionary("c")),
                                                           Value(recordDictionary("n", "SubRecordItem")),
                                                           Value(recordDictionary("a"))}));
    EXPECT_EQ(render(*root), "root(c,n,a)");
    // The order follows the new list and not the old one: c moves from index 2 to 0 and a from 0
    // to 2, both as the same objects, with the new n between them.
    EXPECT_EQ(root->totalChildAtIndex(0), c);
    EXPECT_EQ(root->totalChildAtIndex(2), a);
    EXPECT_EQ(root->childWithId("n")->zkClassName(), "SubRecordItem");
    EXPECT_EQ(root->childWithId("n")->parent(), root.get());
    EXPECT_EQ(b->parent(), nullptr); // the dropped child keeps no link to its former parent
    EXPECT_EQ(b->eventsNotifier(), nullptr);
}

TEST(ZKTreeItemDictionaryTest, ReconciliationFromItemsCopiesNewOnesAndRebuildsKnownOnes) {
    auto root = tree("r(a,b)");
    const ZKTreeItemPtr a = root->childWithId("a");
    auto source = tree("s(b,x)");
    std::dynamic_pointer_cast<RecordItem>(source->childWithId("b"))->setText("from item");
    // Works on the child list alone, so the receiver keeps its id r even though the source tree is
    // called s. The entries are items wrapped in values, not dictionaries.
    configureChildItemsArrayWithArrayOfConfigurationItems(
        *root, {Value(source->childWithId("b")), Value(source->childWithId("x"))}, Options());
    EXPECT_EQ(render(*root), "r(b,x)");
    // An item has one parent link, and x still belongs to the source tree. Putting the same object
    // into both trees would leave one of them with a child that points elsewhere.
    EXPECT_NE(root->childWithId("x"), source->childWithId("x")); // a copy
    EXPECT_EQ(std::dynamic_pointer_cast<RecordItem>(root->childWithId("b"))->text(), "from item");
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(ZKTreeItemDictionaryTest, ConfigureWithItemDetachesTheChildrenItDrops) {
    // A child dropped by a rebuild from another item kept its parent link, which dangled once the
    // parent was gone.
    auto root = tree("r(a,b)");
    // Keeps a alive beyond its removal and beyond the root's end, so that its parent link can
    // still be examined.
    const ZKTreeItemPtr a = root->childWithId("a");
    root->configureWithItem(*tree("r(b,c)"));
    EXPECT_EQ(render(*root), "r(b,c)");
    EXPECT_EQ(a->parent(), nullptr);
    root.reset();
    // With the root destroyed, a stale parent link would be followed into freed memory here. Level
    // 0 means that a counts as a root of its own.
    EXPECT_EQ(a->level(), 0u);
}

TEST(ZKTreeItemDictionaryTest, RebuildingFromAnItemInsideTheOwnSubtreeKeepsTheSourceAlive) {
    // Regression: the rebuild dropped the child the source was, freed it, and then read its
    // child-id list from freed memory.
    ZKTreeItemPtr root = tree("r(c(g1,g2),d)");
    ZKTreeItem* const receiver = root.get();
    // Deliberately a plain pointer: the test holds no reference to c, so the root's child list is
    // its owner here. The rebuild itself must keep c alive until it has finished reading from it.
    const ZKTreeItem* source = root->childWithId("c").get();
    root->configureWithItem(*source);
    EXPECT_EQ(root.get(), receiver);
    EXPECT_EQ(render(*root), "c(g1,g2)") << "the receiver takes the source's id and children";
    EXPECT_EQ(root->childWithId("g1")->parent(), receiver);
}

TEST(ZKTreeItemDictionaryTest, ALoadRepairsRepeatedIdsOfTheWholeTreeOnce) {
    // Regression: only an added subtree was validated, so a tree loaded with 20,000 children of one
    // id kept them (after one add, 2 distinct ids of 20,001), and the next merge, which numbers the
    // items by id, kept one of them.
    const Value stored = dictionaryWithChildren(Value::Array(20'000, Value(recordDictionary("x"))));
    auto root = ZKTreeItem::create<ZKTreeItem>();
    configureWithDictionary(*root, stored);
    // The add comes after the load because adding also validates ids. The load must already have
    // made the whole tree distinct, or the set below comes out too small.
    ASSERT_TRUE(root->addChild(record("y")));
    std::unordered_set<std::string> ids;
    for (const auto& child : root->childItems())
        ids.insert(child->ID());
    // One child keeps x, the other 19,999 get fresh ids, and y comes on top: 1 + 19,999 + 1 =
    // 20,001 distinct ids.
    EXPECT_EQ(ids.size(), 20'001u);
    EXPECT_EQ(root->totalChildAtIndex(0)->ID(), "x") << "the first met keeps its id";

    // Nested, through an archive, and with the renames announced to the root's notifier.
    auto nested = tree("r");
    RecordingNotifier notifier;
    nested->setEventsNotifier(&notifier);
    Value::Dictionary group = recordDictionary("g", "ZKTreeItem");
    // Both entries collide with ids outside their own group: x with the earlier child of the root,
    // and root with the id the receiver takes from this very archive. Ids must therefore be
    // distinct over the whole tree and not just among siblings.
    group["children"] = Value::Array{Value(recordDictionary("x")), Value(recordDictionary("root"))};
    const auto archive = PropertyList::encodeBinary(
        dictionaryWithChildren({Value(recordDictionary("x")), Value(std::move(group))}));
    ASSERT_FALSE(configureWithNSData(*nested, Value::Data(archive.bytes.begin(), archive.bytes.end())));
    EXPECT_EQ(maskedFreshIds(*nested), "root(x,g(*,*))");
    // Two items are renamed, the pair inside g, and each causes a will call and a did call, which
    // makes 4. The rest of the load adds no calls.
    EXPECT_EQ(notifier.calls.size(), 4u) << "one will/did pair per renamed item";
    // The notifier is declared after the tree and so is destroyed first. Clearing the pointer
    // keeps the tree from holding a dead notifier while it is torn down.
    nested->setEventsNotifier(nullptr);
}

TEST(ZKTreeItemDictionaryTest, AnIdListedTwiceNeverPutsOneObjectTwice) {
    // Outside input once listed a child id twice, and the reused child ended up twice in the list.
    auto root = tree("r(a)");
    const ZKTreeItemPtr a = root->childWithId("a");
    configureWithDictionary(
        *root, dictionaryWithChildren({Value(recordDictionary("a")), Value(recordDictionary("a"))}));
    ASSERT_EQ(root->totalChildsCount(), 2u);
    // The first entry with id a takes over the existing object. By the second entry that object is
    // used up, so a new one is made and the list still has two places.
    EXPECT_EQ(root->totalChildAtIndex(0), a);
    EXPECT_NE(root->totalChildAtIndex(1), a);
}

TEST(ZKTreeItemDictionaryTest, HeldItemsAreRebuiltInPlaceOrMadeOfTheDeclaredClass) {
    auto root = kindsTree();
    // Remembers the held object so that the check below can tell an update in place from a
    // replacement.
    const auto held = root->held();
    auto stored = toDictionary(*kindsTree());
    stored["held"].mutableDictionary()["text"] = "changed";
    configureWithDictionary(*root, Value(stored));
    EXPECT_EQ(root->held(), held);
    EXPECT_EQ(held->text(), "changed");

    // Without a current held item a new one is made; a class name outside the key's class
    // gives the key's class.
    auto empty = ZKTreeItem::create<KindsItem>();
    // The text stays "changed" from above. Only the class name is now unsuitable, so the expected
    // RecordItem shows the class being replaced while the rest of the entry is still read.
    stored["held"].mutableDictionary()["className"] = "TitledItem";
    configureWithDictionary(*empty, Value(stored));
    ASSERT_TRUE(empty->held());
    EXPECT_EQ(empty->held()->zkClassName(), "RecordItem");
    EXPECT_EQ(empty->held()->text(), "changed");
    EXPECT_EQ(empty->held()->ownerObject(), empty.get());
}

TEST(ZKTreeItemDictionaryTest, ValuesOfTheWrongTypeAreLoggedAndTreatedAsMissing) {
    struct Case {
        const char* key;
        Value value;
    };
    // A bare number is not taken as a date, nor a number as text, and a held dictionary without a
    // class name is refused as a whole. For an id of 7 the item keeps its present id.
    const Case cases[] = {
        {"count", "five"},
        {"label", 5},
        {"when", 12.0},
        {"flag", "yes"},
        {"note", Value::Array{}},
        {"held", "text"},
        {"held", Value::Dictionary{{"text", "no class"}}},
        {"id", 7},
        {"big", Value::Data{1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.debugDescription());
        auto item = kindsTree();
        // Built separately, since the item under test is changed in place. The stored dictionary
        // comes from that item, so except for the one bad key it writes back equal values.
        const auto expected = kindsTree();
        auto stored = toDictionary(*item);
        stored[c.key] = c.value;
        // Capture starts after the dictionary has been built, so the count of one line covers the
        // configuring alone. The line has to name the key, or a damaged file could not be traced
        // to its property.
        LogCapture log;
        configureWithDictionary(*item, Value(stored));
        EXPECT_TRUE(item->isEqual(*expected));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.key), std::string::npos) << log.lines[0];
    }
}

// An item with a key of an enum whose stored numbers run from 1 to 3.
enum class Shade : std::uint8_t { Light = 1, Medium = 2, Dark = 3 };

// A minimal item class with a single enum property. The underlying byte could hold 0 to 255 while
// only 1 to 3 are values, which leaves room for numbers that fit the type and still mean nothing.
class ShadedItem : public ZKTreeItem {
  public:
    explicit ShadedItem(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    Shade shade() const { return shade_; }
    void setShade(Shade shade) { storeProperty("shade", shade_, shade); }

  private:
    // The middle value is the default, so a refused number (Medium) can be told from the accepted
    // ends of the range, Light and Dark.
    Shade shade_ = Shade::Medium;
};

} // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses its template. It also has to come before the key definition below, since
// specializing after a first implicit use is ill-formed. If the enum gains a value at either end,
// these bounds must follow.
template <> struct StoredEnumRange<Shade> {
    static constexpr Shade first = Shade::Light, last = Shade::Dark;
};

namespace {

const ZKTreeItemClass& ShadedItem::treeItemClass() {
    // The static reference makes the definition run once, on the first call; later calls return
    // the same class object. Calling the base class's function as an argument ensures that the
    // base is defined first.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<ShadedItem>("ShadedItem", ZKTreeItem::treeItemClass())
            .key("shade", &ShadedItem::shade, &ShadedItem::setShade)
            .define();
    return c;
}

// A stored number that fits the enum's underlying type but names none of its values is as wrong
// as text would be: logged, and the value in place stays.
TEST(ZKTreeItemDictionaryTest, StoredEnumsOutsideTheirValuesAreTreatedAsMissing) {
    struct Case {
        Value stored;
        Shade read;
    };
    // The range has to be checked on the wide number before narrowing: 257 cut to a byte is 1 and
    // would pass as Light. 0.5 has the whole part 0, which lies below the first value 1, whereas
    // 3.9 counts as 3 and is accepted.
    const Case cases[] = {
        {1, Shade::Light},
        {3, Shade::Dark},
        {std::uint64_t(3), Shade::Dark},
        {3.9, Shade::Dark}, // a real counts by its whole part, as for integer keys
        {0, Shade::Medium},
        {4, Shade::Medium},
        {77, Shade::Medium},
        {-1, Shade::Medium},
        {255, Shade::Medium},
        {256 + 1, Shade::Medium}, // would wrap to Light in the underlying byte
        {0.5, Shade::Medium},
        {"2", Shade::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.debugDescription());
        auto item = ZKTreeItem::create<ShadedItem>();
        auto stored = toDictionary(*item);
        stored["shade"] = c.stored;
        LogCapture log;
        configureWithDictionary(*item, Value(stored));
        EXPECT_EQ(item->shade(), c.read);
        // Medium stands for refused in this table. An accepted 2 would also read as Medium but log
        // nothing, so such a case would need its own expectation.
        EXPECT_EQ(log.lines.size(), c.read == Shade::Medium ? 1u : 0u);
    }
}

TEST(ZKTreeItemDictionaryTest, ChildrenOfTheWrongTypeCountAsMissing) {
    auto root = tree("r(a,b)");
    LogCapture log;
    configureWithDictionary(*root,
                            dictionaryWithChildren({Value(5), Value(recordDictionary("b")), Value("x")}));
    // The two entries that are not dictionaries are skipped with one log line each, and b between
    // them is still read. One bad entry does not cost its siblings.
    EXPECT_EQ(render(*root), "root(b)");
    EXPECT_EQ(log.lines.size(), 2u);

    auto stored = Value::Dictionary{{"id", "r"}, {"children", "not a list"}};
    configureWithDictionary(*root, Value(stored));
    // Unlike a property of the wrong type, which keeps its value, a children entry that is not a
    // list empties the child list.
    EXPECT_EQ(render(*root), "r");
    configureWithDictionary(*root, Value(Value::Array{})); // no dictionary at all: defaults
    EXPECT_EQ(root->ID(), "r");
}

TEST(ZKTreeItemDictionaryTest, RebuildingRaisesNoEvents) {
    auto root = tree("r(a,b)");
    RecordingNotifier notifier;
    root->setEventsNotifier(&notifier);
    // The notifier and the observation are in place before the rebuild, so an event raised by
    // dropping a or adding c would be recorded. Only id repairs are announced during a load, and
    // these ids are distinct.
    root->beginObservation();
    configureWithDictionary(
        *root, Value(dictionaryWithChildren({Value(recordDictionary("b")), Value(recordDictionary("c"))})));
    EXPECT_TRUE(notifier.calls.empty());
    // The loading mark must be gone from the receiver and from newly made children alike once the
    // call returns.
    EXPECT_FALSE(root->isLoading());
    EXPECT_FALSE(root->childWithId("c")->isLoading());
    root->endObservation();
    root->setEventsNotifier(nullptr);
}

TEST(ZKTreeItemDictionaryTest, ArchivedDataReadsBackAsTheTree) {
    auto root = kindsTree();
    DataResult archived = toNSData(*root);
    ASSERT_FALSE(archived.error);
    // The first eight bytes identify the binary form of a property list together with its format
    // version.
    EXPECT_EQ(std::string(archived.data.begin(), archived.data.begin() + 8), "bplist00");
    ZKTreeItemPtr read = itemWithData(archived.data);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*root));
    EXPECT_FALSE(itemWithData(Value::Data{}));
}

// A binary archive's version is read from its root alone; whatever else comes gets the whole parse,
// and every answer is the one the whole parse gives.
TEST(ZKTreeItemDictionaryTest, DataVersionNumberIsTheRootsNumberOrNone) {
    // The largest 64-bit integer stands for no version, so a plain comparison with a known version
    // number ranks such data above it.
    constexpr auto kNoVersion = std::numeric_limits<std::int64_t>::max();
    auto bytes = [](std::string_view text) { return Value::Data(text.begin(), text.end()); };
    auto archive = [&](const Value& value) { return bytes(PropertyList::encodeBinary(value).bytes); };
    // Serves as the reference answer: parse everything, then look up the key. Data that does not
    // parse, a root that is no dictionary and a version that is no number all give kNoVersion.
    auto versionOfWholeParse = [&](const Value::Data& data) {
        const PropertyList::ParseResult parsed =
            PropertyList::parse({reinterpret_cast<const char*>(data.data()), data.size()});
        if (!parsed.value || !parsed.value->isDictionary()) return kNoVersion;
        const Value& version = (*parsed.value)["versionNumber"];
        return version.isNumber() ? version.toInt64() : kNoVersion;
    };
    Value::Data truncated = archive(Value(Value::Dictionary{{"versionNumber", 6}}));
    // A binary property list is read starting from a fixed-size trailer at its end, so losing even
    // one byte puts every field of the trailer out of place.
    truncated.resize(truncated.size() - 1);
    // A real 6.0 counts as version 6, but the text "6" does not. The garbage entry begins with the
    // right signature, so a check of the first bytes alone would not reject it.
    const struct {
        const char* name;
        Value::Data data;
        std::int64_t version;
    } cases[] = {
        {"binary, a number",
         archive(Value(Value::Dictionary{{"versionNumber", 6},
                                         {"children", Value::Array{Value(recordDictionary("a"))}}})),
         6},
        {"binary, a real number", archive(Value(Value::Dictionary{{"versionNumber", 6.0}})), 6},
        {"binary, text", archive(Value(Value::Dictionary{{"versionNumber", "6"}})), kNoVersion},
        {"binary, no key", archive(Value(Value::Dictionary{{"version", 6}})), kNoVersion},
        {"binary, an empty dictionary", archive(Value(Value::Dictionary{})), kNoVersion},
        {"binary, an array", archive(Value(Value::Array{Value(6)})), kNoVersion},
        {"binary, cut short", truncated, kNoVersion},
        {"XML",
         bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>versionNumber</key>"
               "<integer>6</integer></dict></plist>"),
         6},
        {"garbage", bytes("bplist00 and then nothing a property list holds"), kNoVersion},
        {"not a property list", bytes("versionNumber = 6"), kNoVersion},
        {"empty", {}, kNoVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways are compared with the expected number and not just with each other, so they
        // cannot pass by agreeing on the same wrong answer.
        EXPECT_EQ(dataVersionNumber(c.data), c.version);
        EXPECT_EQ(versionOfWholeParse(c.data), c.version);
    }
}

TEST(ZKTreeItemDictionaryTest, UnstorableValuesFailTheArchive) {
    auto item = ZKTreeItem::create<KindsItem>();
    // The setter accepts the bytes; the encoder is what refuses them. The error comes with empty
    // data, so no half-written archive can be mistaken for a usable one.
    item->setLabel("\xff\xfe"); // not UTF-8
    DataResult archived = toNSData(*item);
    EXPECT_TRUE(archived.error);
    EXPECT_TRUE(archived.data.empty());
}

TEST(ZKTreeItemDictionaryTest, ArchiveConfiguresInPlaceAndDamagedDataChangesNothing) {
    auto root = tree("r(a,b)");
    const std::string bytes =
        PropertyList::encodeBinary(dictionaryWithChildren({Value(recordDictionary("c"))})).bytes;
    EXPECT_FALSE(configureWithNSData(*root, Value::Data(bytes.begin(), bytes.end())));
    EXPECT_EQ(render(*root), "root(c)");
    // Twenty bytes keep the signature but lose the rest. The call reports an error and leaves the
    // tree from the previous load, whereas configuring from a damaged file resets the item to its
    // defaults.
    EXPECT_TRUE(configureWithNSData(*root, Value::Data(bytes.begin(), bytes.begin() + 20)));
    EXPECT_EQ(render(*root), "root(c)");
}

TEST(ZKTreeItemDictionaryTest, AReceiverThatReadsItsOwnWayIsAsked) {
    auto stored = recordDictionary("s", "SelfReadingItem");
    const std::string bytes = PropertyList::encodeBinary(Value(stored)).bytes;
    // The template argument makes SelfReadingItem the receiver, and its own way of reading
    // supplies the text, which the stored dictionary does not contain.
    auto item = itemWithData<SelfReadingItem>(Value::Data(bytes.begin(), bytes.end()));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "read by its class");
    EXPECT_EQ(item->ID(), "s");
    // Through the base receiver the class is only made and configured.
    auto plain = std::dynamic_pointer_cast<SelfReadingItem>(itemWithDictionary(Value(stored)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(), std::nullopt);
}

} // namespace
