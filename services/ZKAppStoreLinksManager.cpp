/*
 * Looks up the running application's store id and store page in its Info dictionary, answering
 * none for whatever is unset. The page lookup goes through the id lookup, so both need the bundle
 * identifier to match the one known row.
 */
#include "services/ZKAppStoreLinksManager.h"

namespace {

// An empty setting counts as unset, so callers need to test only for none.
std::optional<std::string> nonEmptyInfo(const Bundle& bundle, const char* key) {
    std::optional<std::string> value = bundle.infoStringForKey(key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string>
ZKAppStoreLinksManager::appStoreIDByBundleIdentifier(const std::optional<std::string>& identifier,
                                                     const Bundle& bundle) {
    // An absent identifier compares unequal to the constant and also ends here.
    if (identifier != kBundleIdentifier) return std::nullopt;
    return nonEmptyInfo(bundle, "ZKAppStoreID");
}

std::optional<std::string> ZKAppStoreLinksManager::currentAppAppStoreID(const Bundle& bundle) {
    return appStoreIDByBundleIdentifier(bundle.bundleIdentifier(), bundle);
}

std::optional<std::string> ZKAppStoreLinksManager::currentAppStorePageAddress(const Bundle& bundle) {
    // A page address without a store id is not answered.
    if (!currentAppAppStoreID(bundle)) return std::nullopt;
    std::optional<std::string> address = nonEmptyInfo(bundle, "ZKAppStorePageAddress");
    // The address is opened as it is: another scheme could start any handler of the desktop.
    if (!address || address->rfind("https://", 0) != 0) return std::nullopt;
    return address;
}
