#pragma once

#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One of the maker's other applications, as its package lists it.
struct ZKAdvertisingApp {
    std::string title;
    std::string appDescription;
    std::string iconName;
    std::string appStoreId;
    std::string urlScheme;
    std::string macAppStoreId;
    std::string macBundleId;
    std::string iOSBundleIdentifier;

    // Letters, digits, space, ".", "-", "_", and not "." or "..": one file name, nothing more.
    static bool isPlainName(const std::string& name);
    // This entry is the running application (by either of its bundle identifiers).
    bool isApplicationInstalled(const std::string& bundleID) const;
    // "appstream://<macAppStoreId>"; none without a plain id.
    std::optional<std::string> appStoreUrl() const;
    // "<banners>/<iconName>/<iconName>[@2x].png", "@2x" unless the screen's scale is exactly 1;
    // none when the icon name is not one plain file name.
    std::optional<std::string> imagePath(const std::string& bannersFolder, double screenScale) const;
};

// The package's list file "AdvertisingAppsList.plist": a tree-item dictionary whose root's class
// is "ZKAdvertisingAppsList" and whose children are all "ZKAdvertisingApp" (see
// advertising-package.md). Any other class, or a file that cannot be read, refuses the whole list.
struct ZKAdvertisingPackageList {
    // The about window makes a row, with its icon, for each: only the first are kept, so a list of
    // thousands (a 4 MiB file holds tens of thousands) cannot stall it or fill memory.
    static constexpr std::size_t kMaxApps = 50;

    std::uint64_t version = 0;
    std::vector<ZKAdvertisingApp> apps;

    struct ReadResult;
    static ReadResult read(const std::string& path);
};

struct ZKAdvertisingPackageList::ReadResult {
    std::optional<ZKAdvertisingPackageList> list;
    std::optional<ZKError> error;
};

// The other-apps list the about window shows: the package's entries except the running
// application, in an order shuffled anew at every configuration. Main thread.
class ZKAdvertisingAppsList {
  public:
    // Posted on the main thread whenever the list was configured from a package.
    inline static const char* const kDidUpdateNotification = "ZKAdvertisingAppsListDidUpdate";

    // `randomBelow(n)` draws uniformly from 0 … n − 1.
    ZKAdvertisingAppsList(std::string bundleID, std::function<std::size_t(std::size_t)> randomBelow);

    void configure(ZKAdvertisingPackageList list);
    std::uint64_t version() const { return version_; }
    std::size_t appsCount() const { return appsArrayToShow_.size(); }
    // `index` below the count.
    const ZKAdvertisingApp& appAtIndex(std::size_t index) const { return appsArrayToShow_.at(index); }

  private:
    std::string bundleID_;
    std::function<std::size_t(std::size_t)> randomBelow_;
    std::uint64_t version_ = 0;
    std::vector<ZKAdvertisingApp> appsArrayToShow_;
};
