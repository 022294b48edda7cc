#pragma once

// The model's one clock. Model code never reads the system time itself; tests fix it through Clock.
class ZKDate {
  public:
    // Now, in seconds since 1970.
    static double date();
};
