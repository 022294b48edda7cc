#pragma once

#include "platform/foundation/ZKError.h"
#include "services/ZKAdvertisingAppsList.h"

#include <optional>
#include <string>

// Installing an other-apps package (advertising-package.md) into the caches folder. The archive is
// unpacked with caps into a new folder beside the installed package, must hold the layout's names
// only and a list of the two expected classes, and only then replaces the installed package. Any
// failure leaves the installed package as it was.
namespace ZKAdvertisingPackage {

struct Result {
    std::optional<ZKAdvertisingPackageList> list;
    std::optional<ZKError> error;
};
// `cachesFolder` holds (or will hold) "AdvertisingPackage".
Result install(const std::string& archivePath, const std::string& cachesFolder);
// Mends what an install that was killed midway left: puts its old package back when none is
// installed, and removes the staging folders. For one process at a time, before its first install.
void recoverInterruptedInstall(const std::string& cachesFolder);

} // namespace ZKAdvertisingPackage
