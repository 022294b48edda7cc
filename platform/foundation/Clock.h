#pragma once

#include <optional>

// The one source of the current time: seconds since 1970. Tests fix it; a FakeScheduler moves it
// along with its virtual time.
class Clock {
  public:
    static double now();
    static void setFixedNow(std::optional<double> secondsSince1970);
    // Whether the moment lies less than `interval` seconds before now. A moment after now (the
    // clock was set back since) is not: waiting for it could take as long as the clock ran ahead.
    static bool isRecent(double moment, double interval);
};
