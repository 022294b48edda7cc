/*
 * Brings the list up at start and refreshes it once in the background. The constructor reads an
 * installed list on the calling thread, then queues one job, either the first install or the
 * server check. A job works on its own copies and hands its result to the main scheduler, where
 * the list is replaced; the list is therefore touched on the main thread only.
 */
#include "services/ZKAdvertisingAppsLoader.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"
#include "services/ZKAdvertisingPackage.h"
#include "services/ZKAdvertisingPackageUpdate.h"

#include <filesystem>

namespace {

constexpr const char* kPackageFolder = "/AdvertisingPackage";

} // namespace

ZKAdvertisingAppsLoader::ZKAdvertisingAppsLoader(Environment environment)
    : environment_(std::move(environment)), list_(environment_.bundleID, environment_.randomBelow),
      queue_(SerialQueue::create("ZKAdvertisingAppsLoader")) {
    // Comes before the look for the list file, so that the choice of a first run sees the folder
    // as recovery left it.
    ZKAdvertisingPackage::recoverInterruptedInstall(environment_.cachesFolder);
    const std::string listFile = environment_.cachesFolder + kPackageFolder + "/AdvertisingAppsList.plist";
    std::error_code error;
    const bool firstRun = !std::filesystem::exists(listFile, error);
    if (!firstRun) {
        // An unreadable list shows no applications until a package replaces it.
        if (auto read = ZKAdvertisingPackageList::read(listFile); read.list) list_.configure(std::move(*read.list));
    }
    // The closures hold a weak pointer, because a shared one would keep the flag alive and the
    // check below would always pass.
    const std::weak_ptr<bool> alive = alive_;
    const auto post = [this, alive](ZKAdvertisingPackageList list) {
        Scheduler::main().post([this, alive, list = std::move(list)]() mutable {
            if (!alive.expired()) installed(std::move(list));
        });
    };
    if (firstRun) {
        if (environment_.resourcePackage.empty()) return;
        queue_->async([resource = environment_.resourcePackage, caches = environment_.cachesFolder, post] {
            if (auto result = ZKAdvertisingPackage::install(resource, caches); result.list) post(std::move(*result.list));
        });
        return;
    }
    // defaults is a plain pointer and must stay valid until the job ends. After an unreadable list
    // the version passed is 0.
    queue_->async([settings = environment_.settings, caches = environment_.cachesFolder, version = list_.version(),
                   defaults = environment_.defaults, cancelled = cancelled_, post] {
        auto result = ZKAdvertisingPackageUpdate::loadFromServer(settings, caches, version, *defaults, cancelled.get());
        if (result.list) post(std::move(*result.list));
    });
}

ZKAdvertisingAppsLoader::~ZKAdvertisingAppsLoader() {
    // Cancelling before the wait lets a running check end early. Results already posted run later
    // and find the flag expired, so they leave the destroyed loader alone.
    alive_.reset();
    cancelled_->store(true);
    waitForBackgroundWork();
}

std::string ZKAdvertisingAppsLoader::bannersFolder() const {
    return environment_.cachesFolder + kPackageFolder + "/Banners";
}

void ZKAdvertisingAppsLoader::waitForBackgroundWork() {
    queue_->sync([] {});
}

void ZKAdvertisingAppsLoader::installed(ZKAdvertisingPackageList list) {
    // The list changes before the notification, so observers read the new entries.
    list_.configure(std::move(list));
    NotificationCenter::defaultCenter().post(ZKAdvertisingAppsList::kDidUpdateNotification);
}
