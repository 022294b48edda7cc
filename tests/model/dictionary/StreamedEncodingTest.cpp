/*
 * Checks that the streamed writer produces, byte for byte, what encoding the item's full
 * dictionary produces. The dictionary path is the reference throughout; against it stand the bytes
 * written from the live items, from their snapshot, or both. Random trees cover the ordinary mix,
 * and chosen texts and numbers cover the limits of the snapshot's packed form. A last group of
 * trees that can't be stored must fail alike on every path. A class with twenty untyped slots lets
 * any value stand at any entry number.
 */
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/SeededRandom.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// More stored entries than a snapshot's one-byte entry number holds, each able to take any value.
class WideItem : public ZKTreeItem {
  public:
    // Must stay above 16, so that some entry numbers pass 15, where the snapshot packs them
    // differently.
    static constexpr std::size_t kSlots = 20;
    explicit WideItem(Creation c) : ZKTreeItem(c) { setNeedsReloading(false); }
    static const ZKTreeItemClass& treeItemClass() {
        static const ZKTreeItemClass& c = withSlots(std::make_index_sequence<kSlots>());
        return c;
    }
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // A template per index gives every slot its own getter and setter, whose addresses the class
    // builder can take as for any named property.
    template <std::size_t N> const Value& slot() const { return slots_[N]; }
    template <std::size_t N> void setSlot(Value v) { storeProperty(kNames[N], slots_[N], std::move(v)); }
    // Turns a run-time index into the matching compile-time setter. The index must be below
    // kSlots, as the table lookup doesn't check it.
    void set(std::size_t n, const Value& v) { setters()[n](*this, v); }

  private:
    // Used both to define the keys and to store into the slots, so position N here must belong to
    // slot N.
    static constexpr std::array<const char*, kSlots> kNames = {
        "s00", "s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09",
        "s10", "s11", "s12", "s13", "s14", "s15", "s16", "s17", "s18", "s19"};
    // The fold over the comma operator runs left to right, so the keys are defined in order from
    // s00 to s19.
    template <std::size_t... N> static const ZKTreeItemClass& withSlots(std::index_sequence<N...>) {
        ZKTreeItemClass::Builder<WideItem> builder("WideItem", ZKTreeItem::treeItemClass());
        (builder.key(kNames[N], &WideItem::slot<N>, &WideItem::setSlot<N>), ...);
        return builder.define();
    }
    using Setter = void (*)(WideItem&, const Value&);
    // Expands to one lambda per index; entry 3, for example, calls setSlot<3>. They capture
    // nothing, which is what lets them convert to plain function pointers.
    template <std::size_t... N> static std::array<Setter, kSlots> settersOf(std::index_sequence<N...>) {
        return {[](WideItem& item, const Value& v) { item.setSlot<N>(v); }...};
    }
    static const std::array<Setter, kSlots>& setters() {
        static const auto all = settersOf(std::make_index_sequence<kSlots>());
        return all;
    }
    // A slot that was never set holds a default Value, the same as one set to Value().
    std::array<Value, kSlots> slots_;
};

// The reference path: builds the whole dictionary in memory, then encodes it.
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
        // Compared inside ASSERT_TRUE, so a mismatch names the round instead of printing two whole
        // files.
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
        // The doubled text is never 36 characters long, so it can't pass for a UUID even when its
        // half is one. For the empty text it gives a note that is set but empty.
        item->setNote(text + text);
        const PropertyList::EncodeResult expected = throughDictionary(*item);
        ASSERT_FALSE(expected.error);
        EXPECT_TRUE(ZKTreeItemDictionary::toBinaryPropertyList(*item->snapshot()).bytes == expected.bytes);
    }
}

// A snapshot packs numbers as varints or whole reals as integers, texts as UUID bytes and entry
// numbers past 15 apart: every kind at those edges, at every entry, and ids of every length must
// store the dictionary path's bytes.
TEST(StreamedEncodingTest, ValuesAtThePackingsEdgesStoreTheDictionaryPathsBytes) {
    // Two to the 53rd, the point past which doubles no longer hold every whole number: adding 1
    // rounds back to it, so the list steps on by 2.
    constexpr double kTwo53 = 9007199254740992.0;
    constexpr auto kInf = std::numeric_limits<double>::infinity();
    constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();
    // Values come in pairs around a limit. Seven bits hold signed numbers from -64 to 63, so 64
    // and -65 are the first to need more; a length of 127 fits seven bits and 128 doesn't, and
    // 20000 needs three such groups. Negative zero and the NaNs are there because a whole-number
    // packing would lose them. The 36-character text with a NUL has the length of a UUID but not
    // its form.
    const std::vector<Value> values = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(-1),
        Value(63),
        Value(64),
        Value(-64),
        Value(-65),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::int64_t(1) << 53),
        Value((std::int64_t(1) << 53) + 1),
        Value(std::numeric_limits<std::uint64_t>::max()),
        Value(std::uint64_t(1) << 63),
        Value(0.0),
        Value(-0.0),
        Value(kNaN),
        Value(-kNaN),
        Value(kInf),
        Value(-kInf),
        Value(kTwo53 - 1),
        Value(kTwo53),
        Value(kTwo53 + 2),
        Value(-kTwo53),
        Value(-1.0),
        Value(0.5),
        Value(1e300),
        Value(std::numeric_limits<double>::denorm_min()),
        Value(4e15),
        Value(Value::Date{0}),
        Value(Value::Date{-0.0}),
        Value(Value::Date{kNaN}),
        Value(Value::Date{-1e9}),
        Value(""),
        Value(std::string("a\0b\0", 4)),
        Value(std::string(127, 'x')),
        Value(std::string(128, 'y')),
        Value(std::string(20000, 'z')),
        Value("3f2504e0-4f89-11d3-9a0c-0305e82c3301"),
        Value("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
        Value("3F2504E0-4F89-11D3-9A0C-0305E82C330f"),
        Value("00000000-0000-0000-0000-000000000000"),
        Value(std::string("3F2504E0-4F89-11D3-9A0C-0305E82C33\0" "1", 36)),
        Value("Über 🍅"),
        Value(Value::Data{}),
        Value(Value::Data{0, 255}),
        Value(Value::Array{Value(-0.0), Value("x")}),
        Value(Value::Dictionary{{"k", Value(kTwo53)}}),
    };
    // The lengths 127, 300 and 17000 take one, two and three groups of seven bits.
    const std::vector<std::string> ids = {"",
                                          std::string("a\0b", 3),
                                          std::string(127, 'i'),
                                          std::string(300, 'i'),
                                          std::string(17000, 'i'),
                                          "3f2504e0-4f89-11d3-9a0c-0305e82c3301",
                                          "3F2504E0-4F89-11D3-9A0C-0305E82C3301"};
    // Each value at each entry once, and next to every other kind.
    for (std::size_t shift = 0; shift < values.size(); ++shift) {
        SCOPED_TRACE(shift);
        auto item = ZKTreeItem::create<WideItem>();
        item->setID(ids[shift % ids.size()]);
        // The list wraps round: with 49 values, shift 48 puts the last value in slot 0 and the
        // first in slot 1.
        for (std::size_t n = 0; n < WideItem::kSlots; ++n)
            item->set(n, values[(shift + n) % values.size()]);
        auto child = ZKTreeItem::create<WideItem>();
        // The next id in the list, so it differs from the parent's and the add has no repeat to
        // rename.
        child->setID(ids[(shift + 1) % ids.size()]);
        // Only the last slot is set, so a high entry number also occurs with no other slot filled
        // before it.
        child->set(WideItem::kSlots - 1, values[shift]);
        item->addChild(child);
        const PropertyList::EncodeResult expected = throughDictionary(*item);
        ASSERT_FALSE(expected.error) << expected.error->message;
        ASSERT_TRUE(ZKTreeItemDictionary::toBinaryPropertyList(*item->snapshot()).bytes == expected.bytes);
    }
}

// What the dictionary path refuses, the streamed writer refuses with the same error, from the
// items and from their snapshot.
TEST(StreamedEncodingTest, UnstorableTreesFailAsThroughTheDictionary) {
    auto badText = ZKTreeItem::create<KindsItem>();
    // The byte FF occurs nowhere in valid UTF-8.
    badText->setLabel("\xFF");
    auto badId = ZKTreeItem::create<RecordItem>();
    // C3 opens a two-byte UTF-8 sequence that then breaks off, this time in an id instead of a
    // property.
    badId->setID("\xC3");
    // Stays at the root and keeps the chain alive while the other pointer moves down. With 300
    // levels below it, the nesting goes past what the encoder accepts.
    ZKTreeItemPtr deep = ZKTreeItem::create<KindsItem>();
    ZKTreeItemPtr last = deep;
    for (int level = 0; level < 300; ++level) {
        ZKTreeItemPtr child = ZKTreeItem::create<KindsItem>();
        ASSERT_TRUE(last->addChild(child));
        last = child;
    }
    auto itemInPayload = ZKTreeItem::create<KindsItem>();
    // An item can be held in a Value, but inside a payload it has no stored form, unlike one held
    // under a key of its class.
    itemInPayload->setPayload(Value(Value::Array{Value(ZKTreeItemPtr(ZKTreeItem::create<RecordItem>()))}));
    int index = 0;
    for (const ZKTreeItemPtr& tree :
         {ZKTreeItemPtr(badText), ZKTreeItemPtr(badId), deep, ZKTreeItemPtr(itemInPayload)}) {
        // The trace number follows the list: 0 bad text, 1 bad id, 2 too deep, 3 item in a
        // payload.
        SCOPED_TRACE(index++);
        const PropertyList::EncodeResult streamed = ZKTreeItemDictionary::toBinaryPropertyList(*tree);
        const PropertyList::EncodeResult expected = throughDictionary(*tree);
        // These stop the test on a missing error, because the lines below dereference both.
        ASSERT_TRUE(expected.error);
        ASSERT_TRUE(streamed.error);
        EXPECT_EQ(streamed.error->code, expected.error->code);
        EXPECT_EQ(streamed.error->message, expected.error->message);
        // A refused tree leaves no partial output behind.
        EXPECT_TRUE(streamed.bytes.empty());
        // Taking the snapshot of such a tree still works; the error comes only when it is encoded.
        const PropertyList::EncodeResult snapshot = ZKTreeItemDictionary::toBinaryPropertyList(*tree->snapshot());
        ASSERT_TRUE(snapshot.error);
        EXPECT_EQ(snapshot.error->message, expected.error->message);
    }
}

} // namespace
