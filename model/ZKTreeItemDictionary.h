#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The stored form of tree items: one dictionary per item, nested for children and held items
// (dictionary-format.md). The local files, the widget's shared file and the cloud copy all hold it.
//
// Stored dictionaries are outside input. A value of the wrong type (an "id" that is no text, a
// number where a key holds text, "children" that is no list, a held item that is no item
// dictionary) is logged and treated as missing, and so is a new child or held item that its class
// refuses (ZKTreeItem_Exception_ConfigurationFailed); nothing read from a dictionary can crash.
// Nesting is bounded by the property-list reader, which refuses anything deeper than 512 containers.
//
// Rebuilding runs inside a loading bracket, so it raises no change events; callers refresh after.
// The outermost rebuild then repairs missing and repeated ids of the whole tree once (validate:
// the renames are announced).
namespace ZKTreeItemDictionary {

using Options = ZKTreeItemConvertationToNSDictionaryOption;

// ---- Writing ------------------------------------------------------------------------------------
// "children" (always, in child order, hidden ones too), "id", every present persisted value (held
// items as their own dictionaries) and "className".
Value::Dictionary toDictionary(const ZKTreeItem& item);
std::string description(const ZKTreeItem& item);
// The dictionary as a binary property list, written straight from the items: the same bytes as
// encoding toDictionary's result.
PropertyList::EncodeResult toBinaryPropertyList(const ZKTreeItem& item);
// The same bytes from a snapshot (ZKTreeItem::snapshot), on any thread.
PropertyList::EncodeResult toBinaryPropertyList(const ZKTreeItemSnapshot& snapshot);
// How many snapshot nodes this thread has built: what taking snapshots cost.
std::size_t snapshotNodesBuilt();
// How many snapshots this process has encoded, on any thread: what writing them cost.
std::size_t snapshotsEncoded();
// The node of `item` (not live: on any thread) with `children` as its children's nodes, in order,
// and its own values and held items as ZKTreeItem::snapshot takes them: a list's node made apart.
ZKTreeItemSnapshot::Ptr snapshotWithChildren(const ZKTreeItem& item, std::vector<ZKTreeItemSnapshot::Ptr> children);
// The node that `root`, the snapshot the item's tree was read from, holds for the item (reached the
// same way: children by position, held items by key, the ids checked on the way); null where the
// two differ.
const ZKTreeItemSnapshot* nodeInSnapshotOf(const ZKTreeItemSnapshot& root, const ZKTreeItem& item);

// The keyed archive of the cloud copy: the dictionary as a binary property list. On an error (a
// value a property list cannot hold) the data is empty.
struct DataResult {
    Value::Data data;
    std::optional<ZKError> error;
};
DataResult toNSData(const ZKTreeItem& item);
// The same from a snapshot, on any thread.
DataResult toNSData(const ZKTreeItemSnapshot& snapshot);
// The same from the bytes toBinaryPropertyList gave for the item of that id.
DataResult toNSData(const PropertyList::EncodeResult& encoded, const std::string& id);

// ---- Rebuilding in place ------------------------------------------------------------------------
Options defaultConfigurationWithDictionaryOptions();
// ZKTreeItem::configureWithDictionary with the standard options.
void configureWithDictionary(ZKTreeItem& item, const Value& dictionary);
// The base behaviour of ZKTreeItem::configureWithDictionary: values present in the dictionary
// (when the options say so), its "id" (likewise), the children reconciled with its "children". No
// dictionary resets the item to its defaults (when the options say so) and removes its children.
void configureBase(ZKTreeItem& item, const Value& dictionary, const Options& options);
// Children whose ids are listed are rebuilt in place and keep their identity; listed ids without
// a child get a new item; children not listed are dropped. The list's order becomes the order.
void configureChildItemsArrayWithArrayOfConfigurationItems(ZKTreeItem& item, const Value::Array& items,
                                                           const Options& options);
// A configuration item is an item dictionary or a tree item (Value::Object); other values are ignored.
void configureWithConfiguratorItem(ZKTreeItem& item, const Value& configurationItem, const Options& options);
// A dictionary's "id" text or an item's id; none for anything else.
std::optional<std::string_view> configurationItemID(const Value& configurationItem);
// All children removed, then rebuilt from the archive's dictionary. Damaged data changes nothing
// and gives the error.
std::optional<ZKError> configureWithNSData(ZKTreeItem& item, const Value::Data& data);

// ---- Creating -----------------------------------------------------------------------------------
// A new item of the class the dictionary's "className" names when that is the receiver class or
// one of its subclasses, else of the receiver class, configured from the dictionary; none for no
// dictionary.
ZKTreeItemPtr itemWithDictionary(const Value& dictionary, const Options& options = {},
                                 const ZKTreeItemClass& receiver = ZKTreeItem::treeItemClass());
// A copy of an item, or a new item from a dictionary; none for anything else.
ZKTreeItemPtr itemWithConfigurationItem(const Value& configurationItem, const Options& options);
// The storage version in an archive's "versionNumber"; INT64_MAX for empty or damaged data and for
// an archive without one.
std::int64_t dataVersionNumber(const Value::Data& data);
// What a stored value holds at any depth (held items and children too), counted in one walk: its
// item dictionaries, and the entries of its children lists (what a read makes items of).
struct ItemCounts {
    std::size_t stored = 0;
    std::size_t listed = 0;
    ItemCounts& operator+=(const ItemCounts& other) {
        stored += other.stored;
        listed += other.listed;
        return *this;
    }
};
ItemCounts itemCounts(const Value& value);
std::size_t storedItemCount(const Value& value);
std::size_t listedItemCount(const Value& value);
// What a read takes for `items` items it makes of stored entries beside the entries' values (each
// item with its id, child list and index), counted against its file's budget (PropertyList::Budget)
// as the values are: a few bytes may list one small dictionary a million times.
std::uint64_t itemBytes(std::size_t items);
// The archive's dictionary; none (with the error when there is one) for empty or damaged data.
std::optional<Value> dictionaryFromData(const Value::Data& data, std::optional<ZKError>* error = nullptr);

// Creation by a receiver class T: T's own static itemWithDictionary(dictionary) when it declares
// one (a class that reads older stored layouts its own way), else itemWithDictionary with T as
// the receiver.
template <class T> std::shared_ptr<T> itemOfClassWithDictionary(const Value& dictionary) {
    if constexpr (requires {
                      { T::itemWithDictionary(dictionary) } -> std::convertible_to<std::shared_ptr<T>>;
                  })
        return T::itemWithDictionary(dictionary);
    else
        return std::dynamic_pointer_cast<T>(
            itemWithDictionary(dictionary, defaultConfigurationWithDictionaryOptions(), T::treeItemClass()));
}

// The item of an archive (toNSData); none for empty or damaged data.
template <class T = ZKTreeItem> std::shared_ptr<T> itemWithData(const Value::Data& data) {
    std::optional<Value> dictionary = dictionaryFromData(data);
    return dictionary ? itemOfClassWithDictionary<T>(*dictionary) : nullptr;
}

} // namespace ZKTreeItemDictionary
