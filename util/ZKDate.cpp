/*
 * Reads the time from Clock on each call, caching nothing.
 */
#include "util/ZKDate.h"

#include "platform/foundation/Clock.h"

double ZKDate::date() {
    return Clock::now();
}
