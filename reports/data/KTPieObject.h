#pragma once

#include <cstdint>
#include <string>

// One pie slice: its share of the period's total (0 to 1), its title and its amount (completed
// work intervals, or seconds of completed work in hour units).
struct KTPieObject {
    double value = 0;
    std::string title;
    std::int64_t numberOfIntervals = 0;
};
