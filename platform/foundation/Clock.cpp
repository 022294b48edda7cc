/*
 * Gives the system time as fractional seconds unless a fixed value is stored, which sits in one
 * atomic shared by setter and readers.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {
// NaN means "follow the system clock".
std::atomic<double> fixedNow{NAN};
} // namespace

double Clock::now() {
    double fixed = fixedNow.load();
    if (!std::isnan(fixed)) return fixed;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool Clock::isRecent(double moment, double interval) {
    const double now = Clock::now();
    // With an interval of 60, a moment 59 seconds old is recent and one exactly 60 old is not.
    return moment <= now && now - moment < interval;
}

void Clock::setFixedNow(std::optional<double> secondsSince1970) {
    fixedNow.store(secondsSince1970.value_or(NAN));
}
