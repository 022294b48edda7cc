#pragma once

#include <cstdint>

// One planned end-of-interval notification of the round manager's plan.
struct KTLocalPushNotificationConfigurator {
    // What ends at timeStamp.
    enum Type : std::int32_t {
        ShortBreakFollows = 0,
        LongBreakFollows = 1,
        WorkFollows = 2,
        DailyGoalReached = 3,
    };

    std::int32_t type = ShortBreakFollows;
    double timeStamp = 0;            // seconds since 1970
    double nextIntervalDuration = 0; // seconds

    static KTLocalPushNotificationConfigurator localPushNotificationConfiguratorWithType(std::int32_t type,
                                                                                         double timeStamp) {
        return {type, timeStamp, 0};
    }
    bool isRestType() const { return type == WorkFollows; }
};
