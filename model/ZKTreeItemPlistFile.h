#pragma once

#include "model/PlistFile.h"
#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ZKError.h"

#include <memory>
#include <optional>
#include <string>

// Tree items in property-list files: "<folder>/<name>.plist" holding the item's dictionary
// (ZKTreeItemDictionary), written as a binary property list in one atomic step.
namespace ZKTreeItemPlistFile {

// The folder of tree-item files: the Documents folder.
std::string savePath();

// A failed write is logged and returned; the old file stays as it was.
std::optional<ZKError> saveToFile(const ZKTreeItem& item, const std::string& name,
                                  const std::string& folder = savePath());

// Rebuilds the item from the file's dictionary. With no file, or a file that cannot be used, the
// item is configured as from no dictionary (its defaults, no children); only the second gives an
// error, so that a caller can keep the damaged file rather than save over it.
std::optional<ZKError> configureWithFile(ZKTreeItem& item, const std::string& name,
                                         const std::string& folder = savePath());

// A new item of the class the file's dictionary names when that is `receiver` or one of its
// subclasses, else of `receiver` (ZKTreeItemDictionary::itemWithDictionary). A binary file is read
// item by item (ZKTreeItemBinaryRead), without its whole dictionary. No item when there is no file
// (`missing`) or it cannot be used (`error`); what configuring throws passes.
struct ItemRead {
    ZKTreeItemPtr item;
    Value rootValues;            // the root's stored values; "children" may be left out
    std::size_t storedItems = 0; // item dictionaries in the file (ZKTreeItemDictionary::storedItemCount)
    std::optional<ZKError> error;
    bool missing = false;
};
ItemRead readItem(const std::string& name, const std::string& folder, const ZKTreeItemClass& receiver,
                  std::size_t limit = PropertyList::kMaxFileBytes);

// The file's dictionary, for items made of it; an error as for damage when those items would take
// the file past its budget with its values (ZKTreeItemDictionary::itemBytes).
PropertyList::ReadResult itemDictionary(const std::string& name, const std::string& folder);

// A new item of the class the file's dictionary names (see ZKTreeItemDictionary::
// itemOfClassWithDictionary for the receiver T); none when there is no file or it cannot be used,
// and then `error` tells the second from the first.
template <class T = ZKTreeItem>
std::shared_ptr<T> itemWithFileName(const std::string& name, const std::string& folder = savePath(),
                                    std::optional<ZKError>* error = nullptr) {
    PropertyList::ReadResult read = itemDictionary(name, folder);
    if (error) *error = read.error;
    return read.value ? ZKTreeItemDictionary::itemOfClassWithDictionary<T>(*read.value) : nullptr;
}

// From the bundle's resource "<name>.plist"; none when it is missing or no dictionary.
template <class T = ZKTreeItem>
std::shared_ptr<T> itemWithBundleFileName(const std::string& name, const Bundle& bundle = Bundle::main()) {
    std::optional<Value> dictionary = PlistFile::dictionaryFromBundle(name, bundle);
    return dictionary ? ZKTreeItemDictionary::itemOfClassWithDictionary<T>(*dictionary) : nullptr;
}

} // namespace ZKTreeItemPlistFile
