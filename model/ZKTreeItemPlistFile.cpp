#include "model/ZKTreeItemPlistFile.h"

#include "platform/foundation/Paths.h"

namespace ZKTreeItemPlistFile {

std::string savePath() {
    return Paths::documents();
}

std::optional<ZKError> saveToFile(const ZKTreeItem& item, const std::string& name,
                                  const std::string& folder) {
    return PlistFile::writeEncodedPlistFile(ZKTreeItemDictionary::toBinaryPropertyList(item),
                                            PlistFile::plistFullPathWithPath(folder, name));
}

std::optional<ZKError> configureWithFile(ZKTreeItem& item, const std::string& name,
                                         const std::string& folder) {
    PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(name, folder);
    ZKTreeItemDictionary::configureWithDictionary(item, read.value.value_or(Value()));
    return read.error;
}

} // namespace ZKTreeItemPlistFile
