/*
 * Checks that reading a binary property list straight into a tree gives what the longer way gives:
 * parsing it into a Value, then building the tree from that dictionary. Bytes come from random
 * trees, from hand-made dictionaries put through the encoder, and from one file assembled byte by
 * byte. They all meet in one helper that runs both readers and compares errors, tree, root values
 * and item count. Only a root that is no dictionary is checked on the streamed reader alone.
 */
#include "model/ZKTreeItemBinaryRead.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

namespace {

using Options = ZKTreeItemDictionary::Options;

ZKTreeItemBinaryRead::Result streamed(const std::string& bytes) {
    return ZKTreeItemBinaryRead::itemWithBinaryPropertyList(bytes, Options::standard(), ZKTreeItem::treeItemClass());
}

// Uses EXPECT because an ASSERT returns without a value, which a function returning a string can't
// do.
std::string encoded(const Value& value) {
    PropertyList::EncodeResult result = PropertyList::encodeBinary(value);
    EXPECT_FALSE(result.error);
    return result.bytes;
}

// Both readers of one file: the tree, its bytes when written again, the root's values and the
// count of stored items agree.
void expectSameAsThroughTheDictionary(const std::string& bytes) {
    const PropertyList::ParseResult parsed = PropertyList::parse(bytes);
    const ZKTreeItemBinaryRead::Result read = streamed(bytes);
    // Either both readers refuse the bytes or neither does; past this point one error stands for
    // both.
    ASSERT_EQ(bool(parsed.error), bool(read.error));
    if (parsed.error) {
        EXPECT_EQ(read.error->message, parsed.error->message);
        return;
    }
    ASSERT_TRUE(parsed.value->isDictionary());
    const ZKTreeItemPtr expected = ZKTreeItemDictionary::itemWithDictionary(*parsed.value, Options::standard());
    ASSERT_TRUE(read.item);
    EXPECT_EQ(read.storedItems, ZKTreeItemDictionary::storedItemCount(*parsed.value));
    // The streamed result leaves the list of children out of its root values, so it is taken out
    // of this copy too. Only an array is removed: with "children" set to "text", the entry stays
    // and must appear in both.
    Value::Dictionary rootValues = parsed.value->dictionary();
    if (auto children = rootValues.find("children"); children != rootValues.end() && children->second.isArray())
        rootValues.erase(children);
    EXPECT_TRUE(read.rootValues == Value(rootValues));
    // Items with repeated ids get fresh ones on reading, different in each tree, so these are
    // masked before comparing.
    EXPECT_EQ(storedFormMaskingFreshIds(*read.item), storedFormMaskingFreshIds(*expected));
}

TEST(BinaryReadTest, RandomTreesReadAsThroughTheDictionary) {
    SeededRandom random("binary read");
    // One generator runs through all rounds, so the tree of a late round depends on the draws
    // before it.
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ZKTreeItemPtr root = randomKindsTree(random);
        expectSameAsThroughTheDictionary(ZKTreeItemDictionary::toBinaryPropertyList(*root).bytes);
    }
}

// Stored forms the writer never makes but a damaged or foreign file can hold.
TEST(BinaryReadTest, OddStoredFormsReadAsThroughTheDictionary) {
    using Dictionary = Value::Dictionary;
    using Array = Value::Array;
    const Value leaf(Dictionary{{"className", "KindsItem"}, {"id", "leaf"}, {"children", Array{}}});
    const Value sharedList(Array{leaf});
    const struct {
        const char* name;
        Value root;
    } cases[] = {
        {"children that are no list", Dictionary{{"className", "KindsItem"}, {"id", "r"}, {"children", "text"}}},
        {"no children key", Dictionary{{"className", "KindsItem"}, {"id", "r"}}},
        {"entries that are no dictionaries",
         Dictionary{{"className", "KindsItem"}, {"id", "r"}, {"children", Array{1, "x", Array{leaf}, leaf}}}},
        {"a child without a class", Dictionary{{"id", "r"}, {"children", Array{Dictionary{{"id", "plain"}}}}}},
        {"one list shared by two items",
         Dictionary{{"className", "KindsItem"},
                    {"id", "r"},
                    {"children", Array{Dictionary{{"className", "KindsItem"}, {"id", "a"}, {"children", sharedList}},
                                       Dictionary{{"className", "KindsItem"}, {"id", "b"}, {"children", sharedList}}}}}},
        {"repeated ids", Dictionary{{"className", "KindsItem"}, {"id", "r"}, {"children", Array{leaf, leaf, leaf}}}},
        {"an empty root", Dictionary{}},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsThroughTheDictionary(encoded(c.root));
    }
    // An array at the root goes to the streamed reader directly, since the helper requires a
    // parsed dictionary.
    const ZKTreeItemBinaryRead::Result notADictionary = streamed(encoded(Value(Array{leaf})));
    EXPECT_TRUE(notADictionary.notADictionary);
    EXPECT_FALSE(notADictionary.item);
}

// A file whose children contain the item itself, at any depth, is refused as parse refuses it.
TEST(BinaryReadTest, ItemsThatContainThemselvesAreRefused) {
    // Objects: 0 root dictionary {children: 1, className: 2}, 1 array [0], 2..4 texts.
    std::string bytes("bplist00", 8);
    const std::size_t root = bytes.size();
    bytes += "\xD2\x03\x04\x01\x02"; // keys 3 ("children"), 4 ("className"); values 1, 2
    const std::size_t list = bytes.size();
    // The length is given because the reference to object 0 is a NUL byte, which would end a plain
    // literal.
    bytes += std::string("\xA1\x00", 2);
    const std::size_t className = bytes.size();
    bytes += "\x59" "KindsItem";
    const std::size_t childrenKey = bytes.size();
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // escape.
    bytes += "\x58" "children";
    const std::size_t classKey = bytes.size();
    bytes += "\x59" "className";
    const std::size_t table = bytes.size();
    // One byte per offset is enough: the objects start at 8, 13, 15, 25 and 34, and the table at
    // 44.
    for (std::size_t offset : {root, list, className, childrenKey, classKey})
        bytes += char(offset);
    // The 32-byte trailer: six zero bytes, offset size 1, reference size 1, then three big-endian
    // 8-byte numbers: 5 objects, root object 0 and the table's offset.
    bytes += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x05" + std::string(8, '\0') +
             std::string(7, '\0') + char(table);
    // Checked first, because the helper would also pass if both readers accepted the file.
    ASSERT_TRUE(PropertyList::parse(bytes).error);
    expectSameAsThroughTheDictionary(bytes);
}

} // namespace
