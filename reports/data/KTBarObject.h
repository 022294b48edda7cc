#pragma once

#include "model/ZKTimeInterval.h"

#include <string>

// One bar of the report: its span, its value in the report's units (a whole count of work
// intervals, or hours as a single-precision number) and the label under it. The bars past the
// period have no span.
struct KTBarObject {
    ZKTimeIntervalPtr timeInterval;
    double value = 0;
    std::string labelString;

    static KTBarObject emptyBar() { return {}; }
};
