#pragma once

#include <cstdint>

class KTPomodoro;

// Validates a new start and length for a record: the interval container that holds it.
class KTPomodoroDataSource {
  public:
    virtual ~KTPomodoroDataSource() = default;

    // A KTPomodoro::ValidationCode.
    virtual std::int32_t doesPomodoroHaveCrosses(const KTPomodoro& pomodoro, double startTimeStamp,
                                                 double duration) = 0;
};
