/*
 * Reads the package's list file into entries, then turns them into the list to show. Reading is
 * all or nothing: it gives a complete value or an error and touches no existing list. Configuring
 * takes such a value over, drops the running application and shuffles the rest. The entries build
 * store and image addresses from their own texts, and only after checking that these are plain
 * names.
 */
#include "services/ZKAdvertisingAppsList.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kErrorDomain = "AdvertisingPackage";

ZKError refused(const std::string& message) {
    return ZKError{kErrorDomain, 1, message};
}

ZKAdvertisingApp appFrom(const Value& item) {
    // The values fill the struct by position, so their order must match the order of its fields.
    return {item["title"].text(),       item["appDescription"].text(), item["iconName"].text(),
            item["appStoreId"].text(),  item["urlScheme"].text(),      item["macAppStoreId"].text(),
            item["macBundleId"].text(), item["iOSBundleIdentifier"].text()};
}

} // namespace

bool ZKAdvertisingApp::isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ' ';
    });
}

bool ZKAdvertisingApp::isApplicationInstalled(const std::string& bundleID) const {
    return bundleID == macBundleId || bundleID == iOSBundleIdentifier;
}

std::optional<std::string> ZKAdvertisingApp::appStoreUrl() const {
    // A plain name may hold spaces, but an id in an address may not, hence the second test.
    if (!isPlainName(macAppStoreId) || macAppStoreId.find(' ') != std::string::npos) return std::nullopt;
    return "appstream://" + macAppStoreId;
}

std::optional<std::string> ZKAdvertisingApp::imagePath(const std::string& bannersFolder, double screenScale) const {
    if (!isPlainName(iconName)) return std::nullopt;
    return bannersFolder + "/" + iconName + "/" + iconName + (screenScale == 1 ? "" : "@2x") + ".png";
}

ZKAdvertisingPackageList::ReadResult ZKAdvertisingPackageList::read(const std::string& path) {
    PropertyList::ReadResult file = PropertyList::readFile(path, std::size_t(4) << 20);
    if (!file.value) return {std::nullopt, file.error.value_or(refused("No list in the package: " + path))};
    const Value& root = *file.value;
    if (root["className"] != Value("ZKAdvertisingAppsList"))
        return {std::nullopt, refused("The package's list is of another class.")};
    ZKAdvertisingPackageList list;
    list.version = root["version"].toUInt64();
    for (const Value& child : root["children"].array()) {
        if (child["className"] != Value("ZKAdvertisingApp"))
            return {std::nullopt, refused("The package lists an entry of another class.")};
        // Entries past the limit are not kept, but the loop goes on so that a wrong class among
        // them still refuses the list.
        if (list.apps.size() < kMaxApps) list.apps.push_back(appFrom(child));
    }
    return {std::move(list), std::nullopt};
}

ZKAdvertisingAppsList::ZKAdvertisingAppsList(std::string bundleID, std::function<std::size_t(std::size_t)> randomBelow)
    : bundleID_(std::move(bundleID)), randomBelow_(std::move(randomBelow)) {}

void ZKAdvertisingAppsList::configure(ZKAdvertisingPackageList list) {
    version_ = list.version;
    appsArrayToShow_.clear();
    for (ZKAdvertisingApp& app : list.apps)
        if (!app.isApplicationInstalled(bundleID_)) appsArrayToShow_.push_back(std::move(app));
    // Fisher–Yates shuffle: each place swaps with itself or a later one. Three entries draw below
    // 3, 2 and 1, so randomBelow_ is not called with 0.
    for (std::size_t i = 0; i < appsArrayToShow_.size(); ++i)
        std::swap(appsArrayToShow_[i], appsArrayToShow_[i + randomBelow_(appsArrayToShow_.size() - i)]);
}
