/*
 * Keeps the process's centre in a plain pointer it doesn't own.
 */
#include "platform/foundation/WidgetCenter.h"

namespace {
WidgetCenter* sharedCenter = nullptr;
}

WidgetCenter* WidgetCenter::shared() {
    return sharedCenter;
}

void WidgetCenter::setShared(WidgetCenter* center) {
    sharedCenter = center;
}
