#pragma once

#include <optional>

// The one source of the current time: seconds since 1970. Tests fix it; a FakeScheduler moves it
// along with its virtual time.
class Clock {
  public:
    static double now();
    static void setFixedNow(std::optional<double> secondsSince1970);
};
