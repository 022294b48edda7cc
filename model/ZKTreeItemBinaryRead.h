#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Items read straight from a binary property list of their dictionary form, without the whole
// tree's dictionary: each item's own values become a small dictionary that configures it as
// ZKTreeItemDictionary does, and its children are read from the file as its configuration asks
// for them. The tree equals itemWithDictionary's of the parsed file. A root class that reads its
// stored children itself (ZKTreeItemClass::readsStoredChildren) gets the whole dictionary.
namespace ZKTreeItemBinaryRead {

struct Result {
    ZKTreeItemPtr item;
    Value rootValues;            // the root's stored values, "children" left out
    std::size_t storedItems = 0; // ZKTreeItemDictionary::storedItemCount of the whole dictionary
    // A malformed file, or one whose top object is no dictionary (`notADictionary`); no item then.
    std::optional<ZKError> error;
    bool notADictionary = false;
};

// What configuring throws (ZKTreeItem_Exception_ConfigurationFailed) passes to the caller. Lists
// holding more than `maxItems` entries in all end the read as damage does, before their items are
// made: a few bytes can list one item a million times. So do items that would take the file past
// its budget with its values (ZKTreeItemDictionary::itemBytes).
Result itemWithBinaryPropertyList(std::string_view bytes, const ZKTreeItemDictionary::Options& options,
                                  const ZKTreeItemClass& receiver, std::size_t maxItems = SIZE_MAX);
// The same of any property list: an XML one from its parsed dictionary, within the same limits.
Result itemWithPropertyList(std::string_view bytes, const ZKTreeItemDictionary::Options& options,
                            const ZKTreeItemClass& receiver, std::size_t maxItems = SIZE_MAX);

} // namespace ZKTreeItemBinaryRead
