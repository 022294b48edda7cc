#include "InterimModel.h"

#include "AppDelegate.h"
#include "ZKDate.h"

InterimRootController::InterimRootController(Factories factories, Services services)
    : KTRootController(std::move(factories), services) {
    wantsTerminate_ = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kWantsTerminateNotification, nullptr, [this](const Notification&) {
            if (storage()) storage()->synchronizeNow();
        });
}

InterimRootController::~InterimRootController() {
    NotificationCenter::defaultCenter().removeObserver(wantsTerminate_);
}

void InterimRootController::stopUpdate() {
    NotificationCenter::defaultCenter().post(AppDelegate::kFinishSyncNotification);
}

void InterimNeighbours::reloadAllWidgets() {
    latestReload = ZKDate::date();
}
