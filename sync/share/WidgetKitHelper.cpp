/*
 * Notes the time of a request at once but leaves the reload to the main scheduler, so the noted
 * time precedes the reload by kReloadDelay or more.
 */
#include "sync/share/WidgetKitHelper.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/WidgetCenter.h"
#include "platform/foundation/ZKLog.h"
#include "util/ZKDate.h"

namespace {
std::optional<double> latestReload;
}

void WidgetKitHelper::reloadAllWidgets() {
    latestReload = ZKDate::date();
    Scheduler::main().postDelayed(kReloadDelay, [] {
        // Looked up when the delay ends, so a centre set up meanwhile still counts.
        if (WidgetCenter* center = WidgetCenter::shared())
            center->reloadAllTimelines();
        else
            ZKLog::log("WARNING::No widget centre: the widget reload is dropped");
    });
}

std::optional<double> WidgetKitHelper::latestReloadInit() {
    return latestReload;
}

void WidgetKitHelper::setLatestReloadInit(std::optional<double> date) {
    latestReload = date;
}
