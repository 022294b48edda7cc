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
