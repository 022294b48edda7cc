#pragma once

#include <cstdint>

class KTAppSettings;
class KTRoundManager;

// What the round manager asks of the interval container.
class KTRoundManagerDataSource {
  public:
    virtual ~KTRoundManagerDataSource() = default;

    // Null while the container has no settings to give.
    virtual KTAppSettings* roundManager_appSettings(const KTRoundManager&) = 0;
    // Seconds since the last record ended; the largest double when there is none.
    virtual double roundManager_timeIntervalFromLastPomodoro(const KTRoundManager&) = 0;
    virtual std::int64_t roundManager_lastPomodoroRoundIndex(const KTRoundManager&) = 0;
    virtual double roundManager_timeIntervalToEndCurrentPomodoro(const KTRoundManager&) = 0;
    virtual std::int64_t roundManager_currentPomodoroRoundIndex(const KTRoundManager&) = 0;
    virtual bool roundManager_isThereSomeActivePomodoro(const KTRoundManager&) = 0;
    virtual std::int64_t roundManager_numberOfPomodorosCompletedInThisDay(const KTRoundManager&) = 0;
};
