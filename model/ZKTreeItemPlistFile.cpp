/*
 * Writes a tree item's dictionary to a property-list file and brings it back by two routes.
 * itemDictionary loads the whole dictionary, which configureWithFile applies to an existing item;
 * readItem instead takes the raw bytes and has the binary reader make a new item from them.
 * Failures travel in the returned value, and a missing file is kept apart from a damaged one.
 */
#include "model/ZKTreeItemPlistFile.h"

#include "model/ZKTreeItemBinaryRead.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKLog.h"

namespace ZKTreeItemPlistFile {

std::string savePath() {
    return Paths::documents();
}

std::optional<ZKError> saveToFile(const ZKTreeItem& item, const std::string& name,
                                  const std::string& folder) {
    return PlistFile::writeEncodedPlistFile(ZKTreeItemDictionary::toBinaryPropertyList(item),
                                            PlistFile::plistFullPathWithPath(folder, name));
}

namespace {

ZKError inFile(const std::string& path, ZKError error) {
    // Puts the path in front, so "bad data" for a.plist becomes "a.plist: bad data".
    error.message = path + ": " + error.message;
    return error;
}

} // namespace

PropertyList::ReadResult itemDictionary(const std::string& name, const std::string& folder) {
    PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(name, folder);
    using ZKTreeItemDictionary::itemBytes, ZKTreeItemDictionary::listedItemCount;
    // The items to be made are charged against what reading the values left of the budget, so a
    // file can parse well and still be refused here. The value is then dropped along with setting
    // the error, because itemWithFileName decides by the value alone.
    if (read.value && !read.spare.spend(itemBytes(listedItemCount(*read.value)))) {
        const std::string path = PlistFile::plistFullPathWithPath(folder, name);
        read.value.reset();
        read.error = inFile(path, PropertyList::beyondBudget());
        ZKLog::log("ERROR::Load plist from file %s failed: %s", path.c_str(), read.error->message.c_str());
    }
    return read;
}

std::optional<ZKError> configureWithFile(ZKTreeItem& item, const std::string& name,
                                         const std::string& folder) {
    PropertyList::ReadResult read = itemDictionary(name, folder);
    // Configuring happens even after a failed read, with none as the dictionary; the error is only
    // handed on afterwards.
    ZKTreeItemDictionary::configureWithDictionary(item, read.value.value_or(Value()));
    return read.error;
}

ItemRead readItem(const std::string& name, const std::string& folder, const ZKTreeItemClass& receiver,
                  std::size_t limit) {
    const std::string path = PlistFile::plistFullPathWithPath(folder, name);
    ZKLog::log("LOAD::Load plist from file: %s", path.c_str());
    const ZKTreeItemDictionary::Options options = ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions();
    ItemRead result;
    std::string bytes;
    if (PropertyList::ReadResult unread = PropertyList::readFileBytes(path, bytes, limit); unread.error || unread.missing) {
        // For a missing file the error stays empty, so nothing is logged as a failure below.
        result.error = std::move(unread.error);
        result.missing = unread.missing;
    } else {
        ZKTreeItemBinaryRead::Result read =
            ZKTreeItemBinaryRead::itemWithPropertyList(bytes, options, receiver);
        if (read.notADictionary) {
            result.error = PlistFile::notADictionary(path);
        } else if (read.error) {
            // The reader knows only bytes, so the path is added here; notADictionary is given it
            // directly.
            result.error = inFile(path, std::move(*read.error));
        } else {
            result = {std::move(read.item), std::move(read.rootValues), read.storedItems, {}, false};
        }
    }
    if (result.error)
        ZKLog::log("ERROR::Load plist from file %s failed: %s", path.c_str(), result.error->message.c_str());
    return result;
}

} // namespace ZKTreeItemPlistFile
