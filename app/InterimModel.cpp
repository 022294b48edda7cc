#include "InterimModel.h"

#include "ZKDate.h"

void InterimNeighbours::reloadAllWidgets() {
    latestReload = ZKDate::date();
}
