#pragma once

#include <string>

// Names of the data tree's two local copies in the Documents folder: the working copy
// ("SANDBOX_ITEM", type 0) and the copy last loaded from the server ("LAST_LOADED_ITEM", type 1),
// each followed by "_v_<version><suffix>" for storage versions above the first.
namespace StorageNames {

inline constexpr long kFirstVersionIndex = 1;
inline constexpr long kCurrentVersion = 6; // the storage version this system writes

// The name without extension: the base of the type (empty text for other types), then the version
// part when the version is above the first (version 1 drops the suffix too).
std::string fileNameWithType(long type, long version = kFirstVersionIndex, const std::string& suffix = {});
// "<Documents>/<name>.plist".
std::string filePathWithType(long type, long version = kFirstVersionIndex, const std::string& suffix = {});
bool doesFileExistWithType(long type, long version = kFirstVersionIndex, const std::string& suffix = {});

} // namespace StorageNames
