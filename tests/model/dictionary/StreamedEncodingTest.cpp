#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

namespace {

PropertyList::EncodeResult throughDictionary(const ZKTreeItem& item) {
    return PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(item)));
}

// Texts that repeat across items, with non-ASCII ones, so that sharing and UTF-16 both show.
std::string someText(SeededRandom& random) {
    static const char* const texts[] = {"",         "a",    "Write",    "Über",
                                        "日本語 🍅", "id-1", "children", "KindsItem"};
    return random.chance(30) ? "t" + std::to_string(random.below(1000))
                             : texts[random.below(std::size(texts))];
}

Value somePayload(SeededRandom& random, int depth) {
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
        for (std::size_t i = random.below(4); i > 0; --i)
            dictionary.insert_or_assign(someText(random), somePayload(random, depth + 1));
        return Value(std::move(dictionary));
    }
    }
}

ZKTreeItemPtr someItem(SeededRandom& random, int depth) {
    if (random.chance(30)) {
        auto record = ZKTreeItem::create<RecordItem>();
        if (random.chance(60)) record->setText(someText(random));
        record->setNumber(double(random.below(3)));
        return record;
    }
    auto item = ZKTreeItem::create<KindsItem>();
    item->setID(random.chance(20) ? "same" : someText(random) + std::to_string(random.below(1u << 20)));
    item->setFlag(random.chance(50));
    item->setCount(std::int64_t(random.below(300)) - 100);
    if (random.chance(30)) item->setBig(std::numeric_limits<std::uint64_t>::max() - random.below(3));
    item->setRatio(double(random.below(7)) / 3);
    item->setLabel(someText(random));
    if (random.chance(50)) item->setNote(someText(random));
    item->setWhen(Value::Date{double(random.below(4'000'000'000u)) - 2e9});
    item->setPayload(somePayload(random, 0));
    if (random.chance(30)) {
        auto held = ZKTreeItem::create<RecordItem>();
        held->setText(someText(random));
        item->setHeld(held);
    }
    if (depth < 4)
        for (std::size_t i = random.below(depth == 0 ? 20 : 5); i > 0; --i)
            item->addChild(someItem(random, depth + 1));
    return item;
}

// The streamed writer and the dictionary path give the same bytes for any tree.
TEST(StreamedEncodingTest, RandomTreesEncodeToTheDictionaryPathsBytes) {
    SeededRandom random("streamed encoding");
    for (int round = 0; round < 60; ++round) {
        const ZKTreeItemPtr root = someItem(random, 0);
        const PropertyList::EncodeResult streamed = ZKTreeItemDictionary::toBinaryPropertyList(*root);
        ASSERT_FALSE(streamed.error) << streamed.error->message;
        ASSERT_TRUE(streamed.bytes == throughDictionary(*root).bytes) << "round " << round;
    }
}

// What the dictionary path refuses, the streamed writer refuses with the same error.
TEST(StreamedEncodingTest, UnstorableTreesFailAsThroughTheDictionary) {
    auto badText = ZKTreeItem::create<KindsItem>();
    badText->setLabel("\xFF");
    auto badId = ZKTreeItem::create<RecordItem>();
    badId->setID("\xC3");
    ZKTreeItemPtr deep = ZKTreeItem::create<KindsItem>();
    ZKTreeItemPtr last = deep;
    for (int level = 0; level < 300; ++level) {
        ZKTreeItemPtr child = ZKTreeItem::create<KindsItem>();
        ASSERT_TRUE(last->addChild(child));
        last = child;
    }
    auto itemInPayload = ZKTreeItem::create<KindsItem>();
    itemInPayload->setPayload(Value(Value::Array{Value(ZKTreeItemPtr(ZKTreeItem::create<RecordItem>()))}));
    int index = 0;
    for (const ZKTreeItemPtr& tree :
         {ZKTreeItemPtr(badText), ZKTreeItemPtr(badId), deep, ZKTreeItemPtr(itemInPayload)}) {
        SCOPED_TRACE(index++);
        const PropertyList::EncodeResult streamed = ZKTreeItemDictionary::toBinaryPropertyList(*tree);
        const PropertyList::EncodeResult expected = throughDictionary(*tree);
        ASSERT_TRUE(expected.error);
        ASSERT_TRUE(streamed.error);
        EXPECT_EQ(streamed.error->code, expected.error->code);
        EXPECT_EQ(streamed.error->message, expected.error->message);
        EXPECT_TRUE(streamed.bytes.empty());
    }
}

} // namespace
