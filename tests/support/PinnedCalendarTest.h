#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "tests/support/PinnedCalendar.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

// Pins the user's calendar (time zone, first weekday, an English locale) and the clock for one
// test, and reads and writes local wall times as "yyyy-MM-dd HH:mm:ss".
class PinnedCalendarTest : public ::testing::Test {
  protected:
    void pin(const std::string& zone, int firstWeekday) {
        pinned_.reset();
        pinned_.emplace(zone, firstWeekday, "en_US");
    }
    void setNow(const std::string& localTime) { Clock::setFixedNow(at(localTime)); }
    void TearDown() override {
        pinned_.reset();
        Clock::setFixedNow(std::nullopt);
    }

    static double at(const std::string& localTime) {
        auto t = Calendar::current()->parse(localTime, kPattern);
        if (!t) ADD_FAILURE() << "bad local time " << localTime;
        return t.value_or(0);
    }
    static std::string local(double t) { return Calendar::current()->format(t, kPattern); }

    static constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

  private:
    std::optional<PinnedCalendar> pinned_;
};
