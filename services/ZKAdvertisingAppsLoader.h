#pragma once

#include "services/ZKAdvertisingAppsList.h"
#include "services/ZKServicesSettings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class SerialQueue;
class UserDefaults;

// Makes the other-apps list the about window shows. With a package installed in the caches
// folder, the list is configured from it at once and the server check runs on a background queue;
// otherwise (a first run) the application's resource package is installed on that queue, with no
// server check in that run. Each package installed configures the list on the main scheduler and
// posts ZKAdvertisingAppsList::kDidUpdateNotification; a package that is refused changes nothing.
class ZKAdvertisingAppsLoader {
  public:
    struct Environment {
        std::string cachesFolder;
        std::string resourcePackage; // "AdvertisingPackage.zip" among the resources; empty: none
        ZKServicesSettings settings;
        UserDefaults* defaults = nullptr; // required; "LAST_ADV_UPDATE"
        std::string bundleID;
        std::function<std::size_t(std::size_t)> randomBelow;
    };

    explicit ZKAdvertisingAppsLoader(Environment environment);
    // Cuts a server check short and waits for the background work; its results are dropped.
    ~ZKAdvertisingAppsLoader();
    ZKAdvertisingAppsLoader(const ZKAdvertisingAppsLoader&) = delete;
    ZKAdvertisingAppsLoader& operator=(const ZKAdvertisingAppsLoader&) = delete;

    const ZKAdvertisingAppsList& list() const { return list_; }
    // "<caches>/AdvertisingPackage/Banners", where the entries' icon folders are.
    std::string bannersFolder() const;
    // Finishes the background work started so far (its results are posted to the main scheduler).
    void waitForBackgroundWork();

  private:
    void installed(ZKAdvertisingPackageList list);

    Environment environment_;
    ZKAdvertisingAppsList list_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<SerialQueue> queue_;
    // Results that arrive after the loader went are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
