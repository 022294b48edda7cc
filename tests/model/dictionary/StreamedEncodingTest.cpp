#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

PropertyList::EncodeResult throughDictionary(const ZKTreeItem& item) {
    return PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(item)));
}

// The streamed writer, from the items or their snapshot, and the dictionary path give the same
// bytes for any tree.
TEST(StreamedEncodingTest, RandomTreesEncodeToTheDictionaryPathsBytes) {
    SeededRandom random("streamed encoding");
    for (int round = 0; round < 60; ++round) {
        const ZKTreeItemPtr root = randomKindsTree(random);
        const PropertyList::EncodeResult streamed = ZKTreeItemDictionary::toBinaryPropertyList(*root);
        ASSERT_FALSE(streamed.error) << streamed.error->message;
        ASSERT_TRUE(streamed.bytes == throughDictionary(*root).bytes) << "round " << round;
        ASSERT_TRUE(ZKTreeItemDictionary::toBinaryPropertyList(*root->snapshot()).bytes == streamed.bytes)
            << "round " << round;
    }
}

// A snapshot keeps UUID texts as their bytes: every text near that form, as an id and as a value,
// reads back exactly as written.
TEST(StreamedEncodingTest, TextsNearTheUuidFormReadBackFromTheSnapshotExactly) {
    const std::vector<std::string> texts = {
        "3F2504E0-4F89-11D3-9A0C-0305E82C3301",  // upper case
        "3f2504e0-4f89-11d3-9a0c-0305e82c3301",  // lower case
        "3F2504e0-4F89-11D3-9A0C-0305E82C3301",  // mixed case
        "12345678-1234-1234-1234-123456789012",  // digits alone
        "00000000-0000-0000-0000-000000000000",
        "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
        "3F2504E0-4F89-11D3-9A0C-0305E82C330",   // one short
        "3F2504E0-4F89-11D3-9A0C-0305E82C33011", // one long
        "3F2504E04-F89-11D3-9A0C-0305E82C3301",  // hyphen moved
        "3F2504E0-4F89-11D3-9A0C-0305E82C330G",  // no hex digit
        "3F2504E0_4F89_11D3_9A0C_0305E82C3301",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto item = ZKTreeItem::create<KindsItem>();
        item->setID(text);
        item->setLabel(text);
        item->setNote(text + text);
        const PropertyList::EncodeResult expected = throughDictionary(*item);
        ASSERT_FALSE(expected.error);
        EXPECT_TRUE(ZKTreeItemDictionary::toBinaryPropertyList(*item->snapshot()).bytes == expected.bytes);
    }
}

// What the dictionary path refuses, the streamed writer refuses with the same error, from the
// items and from their snapshot.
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
        const PropertyList::EncodeResult snapshot = ZKTreeItemDictionary::toBinaryPropertyList(*tree->snapshot());
        ASSERT_TRUE(snapshot.error);
        EXPECT_EQ(snapshot.error->message, expected.error->message);
    }
}

} // namespace
