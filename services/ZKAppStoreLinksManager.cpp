#include "ZKAppStoreLinksManager.h"

#include "Bundle.h"

namespace {

std::optional<std::string> nonEmptyInfo(const char* key) {
    std::optional<std::string> value = Bundle::main().infoStringForKey(key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string>
ZKAppStoreLinksManager::appStoreIDByBundleIdentifier(const std::optional<std::string>& identifier) {
    if (identifier != kBundleIdentifier) return std::nullopt;
    return nonEmptyInfo("ZKAppStoreID");
}

std::optional<std::string> ZKAppStoreLinksManager::currentAppAppStoreID() {
    return appStoreIDByBundleIdentifier(Bundle::main().bundleIdentifier());
}

std::optional<std::string> ZKAppStoreLinksManager::currentAppStorePageAddress() {
    if (!currentAppAppStoreID()) return std::nullopt;
    std::optional<std::string> address = nonEmptyInfo("ZKAppStorePageAddress");
    // The address is opened as it is: another scheme could start any handler of the desktop.
    if (!address || address->rfind("https://", 0) != 0) return std::nullopt;
    return address;
}
