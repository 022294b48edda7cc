/*
 * Defines the item classes that the dictionary tests store and read, and builds trees of them.
 * Static references define both classes at start-up, so a stored form can name them before a test
 * has created one. The fixed tree has known values for exact checks, while the random one is grown
 * recursively, with depth limits on both items and payloads so that it ends. All random choices
 * come from the caller's generator, whose state moves on with each draw.
 */
#include "tests/model/dictionary/KindsItem.h"

#include "model/ZKTreeItemDictionary.h"
#include "tests/support/SeededRandom.h"

#include <limits>

namespace {

[[maybe_unused]] const ZKTreeItemClass& registeredKinds = KindsItem::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredSelfReading = SelfReadingItem::treeItemClass();

// Texts that repeat across items, with non-ASCII ones, so that sharing and UTF-16 both show.
std::string someText(SeededRandom& random) {
    // "children" and "KindsItem" are also a key and a class name of the stored form, so a value
    // can equal a structural text.
    static const char* const texts[] = {"",         "a",    "Write",    "Über",
                                        "日本語 🍅", "id-1", "children", "KindsItem"};
    return random.chance(30) ? "t" + std::to_string(random.below(1000))
                             : texts[random.below(std::size(texts))];
}

Value somePayload(SeededRandom& random, int depth) {
    // Past depth 2 only the four plain kinds are drawn, which ends the recursion: containers sit
    // at depths 0 to 2 and depth 3 holds leaves.
    switch (random.below(depth > 2 ? 4 : 6)) {
    case 0:
        return Value();
    case 1:
        return Value(Value::Data{1, 2, std::uint8_t(random.below(256))});
    case 2:
        return Value(someText(random));
    case 3:
        return Value(double(random.below(5)) / 4);
    case 4: {
        Value::Array array;
        for (std::size_t i = random.below(4); i > 0; --i)
            array.push_back(somePayload(random, depth + 1));
        return Value(std::move(array));
    }
    default: {
        Value::Dictionary dictionary;
        // A key drawn twice replaces its earlier value, so the dictionary can end up smaller than
        // the number of draws.
        for (std::size_t i = random.below(4); i > 0; --i)
            dictionary.insert_or_assign(someText(random), somePayload(random, depth + 1));
        return Value(std::move(dictionary));
    }
    }
}

ZKTreeItemPtr someItem(SeededRandom& random, int depth) {
    // A record gets no children here, and this choice is also open at depth 0, so a whole tree can
    // be a single record.
    if (random.chance(30)) {
        auto record = ZKTreeItem::create<RecordItem>();
        if (random.chance(60)) record->setText(someText(random));
        record->setNumber(double(random.below(3)));
        return record;
    }
    auto item = ZKTreeItem::create<KindsItem>();
    // "same" makes ids repeat within a tree; the others end in a number below 1048576 and rarely
    // meet.
    item->setID(random.chance(20) ? "same" : someText(random) + std::to_string(random.below(1u << 20)));
    item->setFlag(random.chance(50));
    // Gives -100 to 199, so both signs occur.
    item->setCount(std::int64_t(random.below(300)) - 100);
    // The top three unsigned values, all beyond what a signed 64-bit number holds.
    if (random.chance(30)) item->setBig(std::numeric_limits<std::uint64_t>::max() - random.below(3));
    item->setRatio(double(random.below(7)) / 3);
    item->setLabel(someText(random));
    if (random.chance(50)) item->setNote(someText(random));
    // Whole seconds on both sides of 1970. A fraction could be rounded by the file's count from
    // 2001 and make a tree differ from its own stored form.
    item->setWhen(Value::Date{double(random.below(4'000'000'000u)) - 2e9});
    item->setPayload(somePayload(random, 0));
    if (random.chance(30)) {
        auto held = ZKTreeItem::create<RecordItem>();
        held->setText(someText(random));
        item->setHeld(held);
    }
    // Items at depths 0 to 3 may have children, so the deepest lie at depth 4. The root draws up
    // to 19, the others up to 4.
    if (depth < 4)
        for (std::size_t i = random.below(depth == 0 ? 20 : 5); i > 0; --i)
            item->addChild(someItem(random, depth + 1));
    return item;
}

} // namespace

const ZKTreeItemClass& KindsItem::treeItemClass() {
    // Defined once, on the first call. Each key is the same text that the property's setter passes
    // when it stores a value, and the two must stay equal.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KindsItem>("KindsItem", ZKTreeItem::treeItemClass())
            .key("flag", &KindsItem::flag, &KindsItem::setFlag)
            .key("count", &KindsItem::count, &KindsItem::setCount)
            .key("big", &KindsItem::big, &KindsItem::setBig)
            .key("ratio", &KindsItem::ratio, &KindsItem::setRatio)
            .key("label", &KindsItem::label, &KindsItem::setLabel)
            .key("note", &KindsItem::note, &KindsItem::setNote)
            .key("when", &KindsItem::when, &KindsItem::setWhen)
            .key("payload", &KindsItem::payload, &KindsItem::setPayload)
            .key("held", &KindsItem::held, &KindsItem::setHeld)
            .alwaysGroup()
            .define();
    return c;
}

const ZKTreeItemClass& SelfReadingItem::treeItemClass() {
    // Adds no keys of its own; what it stores comes from the RecordItem class it is built on.
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<SelfReadingItem>("SelfReadingItem", RecordItem::treeItemClass()).define();
    return c;
}

std::shared_ptr<SelfReadingItem> SelfReadingItem::itemWithDictionary(const Value& dictionary) {
    auto item = ZKTreeItem::create<SelfReadingItem>();
    ZKTreeItemDictionary::configureWithDictionary(*item, dictionary);
    // Set after configuring, so that this mark replaces any text the dictionary held.
    item->setText("read by its class");
    return item;
}

std::shared_ptr<KindsItem> kindsTree() {
    auto root = ZKTreeItem::create<KindsItem>();
    root->setID("root");
    root->setNeedsReloading(false);
    root->setFlag(true);
    root->setCount(-42);
    root->setBig(UINT64_MAX);
    root->setRatio(2.5);
    root->setLabel("Grüße ✓");
    // The half second survives the file's count from 2001: 1700000000.5 less 978307200 is
    // 721692800.5, which a double holds exactly.
    root->setWhen({1700000000.5});
    Value::Dictionary payload{{"data", Value(Value::Data{0, 1, 254, 255})},
                              {"list", Value(Value::Array{1, "two", 3.0, false})},
                              {"empty", Value(Value::Dictionary{})}};
    root->setPayload(Value(std::move(payload)));
    auto held = record("held");
    held->setText("held text");
    root->setHeld(held);
    auto a = record("a");
    a->setText("first");
    a->setNumber(1);
    auto b = ZKTreeItem::create<SubRecordItem>();
    b->setID("b");
    b->setNeedsReloading(false);
    b->setNumber(2);
    root->addChild(a);
    root->addChild(b);
    return root;
}

ZKTreeItemPtr randomKindsTree(SeededRandom& random) {
    return someItem(random, 0);
}
