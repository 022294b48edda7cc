#include "model/ZKTreeItemBinaryRead.h"

#include "model/ZKTreeItemDictionary_p.h"
#include "platform/foundation/BinaryPropertyListDecoder.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZKTreeItemBinaryRead {

namespace {

using PropertyList::BinaryDecoder;
using Ref = BinaryDecoder::Ref;

constexpr const char* kChildren = "children";

// One stored "children" list, read one level deep: each entry's own values (an item dictionary
// without its children, anything else whole), and where its own children are in the file.
struct Level {
    Value::Array values;
    std::vector<Ref> refs;
    std::vector<std::optional<Ref>> children;
    std::vector<bool> childrenRead;
    int depth = 0; // of the entries' dictionaries

    void clear() {
        values.clear();
        refs.clear();
        children.clear();
        childrenRead.clear();
    }
};

struct Stream final : ZKTreeItemDictionary::detail::StreamedChildren {
    explicit Stream(BinaryDecoder& decoder) : decoder(decoder) {}
    bool configureChildren(ZKTreeItem& item, const Value& stored,
                           const ZKTreeItemConvertationToNSDictionaryOption& options) override;

    BinaryDecoder& decoder;
    std::size_t storedItems = 0;
    std::size_t itemsLeft = SIZE_MAX; // list entries the read may still make items of
    Level* level = nullptr;
};

struct TooManyItems {};

ZKError tooMany(std::size_t maxItems) {
    return ZKError{PropertyList::kErrorDomain, PropertyList::Malformed,
                   "The file lists more than " + std::to_string(maxItems) + " items"};
}

// Before their items are made.
void spendItems(Stream& stream, std::size_t count) {
    if (count > stream.itemsLeft) throw TooManyItems{};
    stream.itemsLeft -= count;
    stream.decoder.spend(ZKTreeItemDictionary::itemBytes(count));
}

void addEntry(Stream& stream, Level& level, Ref ref) {
    std::optional<Ref> children;
    if (stream.decoder.isDictionary(ref))
        level.values.emplace_back(stream.decoder.dictionaryWithoutArray(ref, kChildren, level.depth, children));
    else
        level.values.push_back(stream.decoder.value(ref, level.depth));
    const ZKTreeItemDictionary::ItemCounts counts = ZKTreeItemDictionary::itemCounts(level.values.back());
    stream.storedItems += counts.stored;
    spendItems(stream, counts.listed);
    level.refs.push_back(ref);
    level.children.push_back(children);
    level.childrenRead.push_back(false);
}

// The children no configuration asked for (an item its class refused) are still read: a damaged
// file is damaged wherever the damage lies, and their items count as stored.
void readUnasked(Stream& stream, const Level& level) {
    for (std::size_t i = 0; i < level.values.size(); ++i)
        if (level.children[i] && !level.childrenRead[i])
            stream.storedItems += ZKTreeItemDictionary::storedItemCount(
                stream.decoder.value(*level.children[i], level.depth + 1));
}

// Containers stay entered while their subtree is read; left again when a refused item unwinds.
class Entered {
  public:
    Entered(BinaryDecoder& decoder, Ref ref) : decoder_(decoder), ref_(ref) { decoder_.enter(ref_); }
    ~Entered() { decoder_.leave(ref_); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

  private:
    BinaryDecoder& decoder_;
    Ref ref_;
};

using CurrentLevel = ZKTreeItemDictionary::detail::PointingAt<Level>;

// The children of `stored`, an entry of `level`, from the file.
bool readChildren(Stream& stream, Level& level, ZKTreeItem& item, const Value& stored,
                  const ZKTreeItemConvertationToNSDictionaryOption& options) {
    const std::optional<std::size_t> at = ZKTreeItemDictionary::detail::positionIn(level.values, stored);
    if (!at || !level.children[*at]) return false;
    const std::size_t index = *at;

    const bool counted = level.childrenRead[index];
    const std::size_t countBefore = stream.storedItems;
    level.childrenRead[index] = true;
    try {
        const Entered entry(stream.decoder, level.refs[index]);
        const Entered list(stream.decoder, *level.children[index]);
        const BinaryDecoder::Elements elements = stream.decoder.arrayElements(*level.children[index]);
        if (!counted) spendItems(stream, elements.count);
        Level next;
        next.depth = level.depth + 2;
        const CurrentLevel scope(stream.level, &next);
        if (std::as_const(item).childsCollection().count() == 0) {
            // New children (every one of a load) are read one at a time: each entry's values are
            // freed before the next are read, so a long list never stands in memory.
            std::uint64_t element = 0;
            ZKTreeItemDictionary::detail::addNewChildren(
                item, elements.count,
                [&]() -> const Value* {
                    readUnasked(stream, next);
                    next.clear();
                    if (element == elements.count) return nullptr;
                    addEntry(stream, next, stream.decoder.element(elements, element++));
                    return &next.values.front();
                },
                options);
        } else {
            for (std::uint64_t i = 0; i < elements.count; ++i)
                addEntry(stream, next, stream.decoder.element(elements, i));
            ZKTreeItemDictionary::configureChildItemsArrayWithArrayOfConfigurationItems(item, next.values, options);
            readUnasked(stream, next);
        }
    } catch (...) {
        // A refused item: its children are read whole by the level above (readUnasked).
        stream.storedItems = countBefore;
        level.childrenRead[index] = counted;
        throw;
    }
    // A configuration that reads its children twice counts them once.
    if (counted) stream.storedItems = countBefore;
    return true;
}

bool Stream::configureChildren(ZKTreeItem& item, const Value& stored,
                               const ZKTreeItemConvertationToNSDictionaryOption& options) {
    return level && readChildren(*this, *level, item, stored, options);
}

} // namespace

Result itemWithBinaryPropertyList(std::string_view bytes, const ZKTreeItemDictionary::Options& options,
                                  const ZKTreeItemClass& receiver, std::size_t maxItems) {
    Result result;
    const auto read = [&](BinaryDecoder& decoder) {
        if (!decoder.isDictionary(decoder.top())) {
            result.notADictionary = true;
            return;
        }
        Stream stream{decoder};
        stream.itemsLeft = maxItems;
        Level root;
        addEntry(stream, root, decoder.top());
        result.rootValues = root.values.front();
        if (ZKTreeItemDictionary::detail::classForDictionary(result.rootValues, receiver)
                .readsStoredChildren(result.rootValues)) {
            const Value whole = decoder.value(decoder.top(), 0);
            const ZKTreeItemDictionary::ItemCounts counts = ZKTreeItemDictionary::itemCounts(whole);
            spendItems(stream, counts.listed);
            result.storedItems = counts.stored;
            result.item = ZKTreeItemDictionary::itemWithDictionary(whole, options, receiver);
            return;
        }
        {
            const ZKTreeItemDictionary::detail::ReadingFrom streaming(stream);
            const CurrentLevel scope(stream.level, &root);
            result.item = ZKTreeItemDictionary::itemWithDictionary(root.values.front(), options, receiver);
        }
        readUnasked(stream, root);
        result.storedItems = stream.storedItems;
    };
    try {
        result.error = PropertyList::decodeBinaryWith(bytes, read);
    } catch (const TooManyItems&) {
        result.error = tooMany(maxItems);
    }
    if (result.error || result.notADictionary) result.item = nullptr;
    return result;
}

Result itemWithPropertyList(std::string_view bytes, const ZKTreeItemDictionary::Options& options,
                            const ZKTreeItemClass& receiver, std::size_t maxItems) {
    if (bytes.starts_with("bplist")) return itemWithBinaryPropertyList(bytes, options, receiver, maxItems);
    Result result;
    PropertyList::ParseResult parsed = PropertyList::parse(bytes);
    if (parsed.error) {
        result.error = std::move(parsed.error);
        return result;
    }
    if (!parsed.value->isDictionary()) {
        result.notADictionary = true;
        return result;
    }
    const ZKTreeItemDictionary::ItemCounts counts = ZKTreeItemDictionary::itemCounts(*parsed.value);
    if (counts.listed > maxItems) {
        result.error = tooMany(maxItems);
    } else if (!parsed.spare.spend(ZKTreeItemDictionary::itemBytes(counts.listed))) {
        result.error = PropertyList::beyondBudget();
    } else {
        result.storedItems = counts.stored;
        result.item = ZKTreeItemDictionary::itemWithDictionary(*parsed.value, options, receiver);
        result.rootValues = std::move(*parsed.value);
    }
    return result;
}

} // namespace ZKTreeItemBinaryRead
