/*
 * Stamps latestReload with the current date at each widget reload request.
 */
#include "app/InterimModel.h"

#include "util/ZKDate.h"

void InterimNeighbours::reloadAllWidgets() {
    latestReload = ZKDate::date();
}
