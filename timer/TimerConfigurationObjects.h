#pragma once

#include <cstdint>

// The configuration of one interval, made by the round manager and applied to the timer; never
// stored.
struct ZKTimerConfigurationObject {
    virtual ~ZKTimerConfigurationObject() = default;
    double duration = 0; // seconds
};

struct KTTimerConfigurationObject : ZKTimerConfigurationObject {
    bool isRest = false;
    bool isBigRest = false;
    std::uint64_t roundIndex = 0;
};
