#pragma once

// Internals shared by the dictionary form's readers (ZKTreeItemDictionary, ZKTreeItemBinaryRead).

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemClass.h"
#include "model/ZKTreeItemDictionary.h"

#include <cstddef>
#include <functional>

namespace ZKTreeItemDictionary::detail {

// The children of an item that has none yet, one new item for each configuration item that `next`
// hands out (valid until the next call; null at the end), as configureChildItemsArrayWith-
// ArrayOfConfigurationItems makes them; `expected` is how many there may be.
void addNewChildren(ZKTreeItem& item, std::size_t expected, const std::function<const Value*()>& next,
                    const ZKTreeItemConvertationToNSDictionaryOption& options);

// The class a new item from this dictionary gets (itemWithDictionary).
const ZKTreeItemClass& classForDictionary(const Value& dictionary, const ZKTreeItemClass& receiver);

} // namespace ZKTreeItemDictionary::detail

namespace ZKTreeItemBinaryRead::detail {

// configureBase's children when `stored` holds the own values of an item being read from a binary
// file: they come from the file. False for every other dictionary.
bool configureStreamedChildren(ZKTreeItem& item, const Value& stored, const ZKTreeItemConvertationToNSDictionaryOption& options);

} // namespace ZKTreeItemBinaryRead::detail
