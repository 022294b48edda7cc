/*
 * Builds the names of the local copies and leaves folder and extension to PlistFile, so the path
 * and the existence check agree.
 */
#include "model/StorageNames.h"

#include "model/PlistFile.h"
#include "platform/foundation/Paths.h"

namespace StorageNames {

std::string fileNameWithType(long type, long version, const std::string& suffix) {
    std::string name = type == 0 ? "SANDBOX_ITEM" : type == 1 ? "LAST_LOADED_ITEM" : "";
    // Type 0, version 6 and suffix "_x" give "SANDBOX_ITEM_v_6_x"; type 1 at version 1 gives plain
    // "LAST_LOADED_ITEM".
    if (version > kFirstVersionIndex) name += "_v_" + std::to_string(version) + suffix;
    return name;
}

std::string filePathWithType(long type, long version, const std::string& suffix) {
    return PlistFile::plistFullPathWithPath(Paths::documents(), fileNameWithType(type, version, suffix));
}

bool doesFileExistWithType(long type, long version, const std::string& suffix) {
    return PlistFile::doesPlistWithFileNameExist(fileNameWithType(type, version, suffix), Paths::documents());
}

} // namespace StorageNames
