#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/timer/TimerFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A running timer and a skipped record, as a user leaves them before quitting.
class IntervalsPersistence : public TimerFixture {
  protected:
    IntervalsPersistence() {
        container.tick();
        timer.start();
        at(t0 + 200);
        timer.skip();
        at(t0 + 300);
        timer.start();
        skipped = container.lastPomodoro();
    }
    std::shared_ptr<KTPomodoro> skipped;
};

// The container's dictionary through a real binary property list, as the data file holds it.
Value storedForm(const ZKTreeItem& item) {
    const auto encoded = PropertyList::encodeBinary(ZKTreeItemDictionary::toDictionary(item));
    EXPECT_FALSE(encoded.error);
    auto parsed = PropertyList::parse(encoded.bytes);
    EXPECT_TRUE(parsed.value);
    return parsed.value ? *parsed.value : Value();
}

// A task list with the fixture's settings and a container read from the stored form, as after a
// restart.
std::shared_ptr<FakeTasksList> restartedWith(const Value& stored,
                                             const std::shared_ptr<KTAppSettings>& settings) {
    auto list = ZKTreeItem::create<FakeTasksList>();
    list->settings = settings;
    auto reloaded = ZKTreeItem::create<KTPomodorosContainer>();
    list->addChild(reloaded);
    reloaded->configureWithDictionary(stored,
                                      ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());
    return list;
}

// The skip time of a skipped record was once kept in memory only: after a reload the record held
// no time and the next round started again at 0.
TEST_F(IntervalsPersistence, SaveAndReloadGiveAnEqualContainer) {
    const Value stored = storedForm(container);
    auto reloaded = ZKTreeItem::create<KTPomodorosContainer>();
    reloaded->configureWithDictionary(stored,
                                      ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());

    EXPECT_TRUE(reloaded->isEqual(container));
    EXPECT_EQ(reloaded->lastPomodoro()->skipTimeStamp(), t0 + 200);
    EXPECT_EQ(reloaded->timer()->completionState(), 1);
    EXPECT_EQ(reloaded->timer()->startTimeStamp(), t0 + 300);
    EXPECT_EQ(reloaded->timer()->timerDelegate(), reloaded.get());
}

// Files written before the key existed still read; such a record's skip time is 0.
TEST_F(IntervalsPersistence, RecordWithoutSkipTimeStillReads) {
    Value stored = storedForm(*skipped);
    stored.mutableDictionary().erase("skipTimeStamp");
    auto reloaded = ZKTreeItemDictionary::itemOfClassWithDictionary<KTPomodoro>(stored);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->skipTimeStamp(), 0);
    EXPECT_EQ(reloaded->completionState(), 4);
    EXPECT_EQ(reloaded->startTimeStamp(), t0 + 200);
}

// After a restart a skipped break is still followed by the next work round, not by a fresh run.
TEST_F(IntervalsPersistence, ReloadedSkippedBreakIsFollowedByWork) {
    tickAt(t0 + 1800.1);
    timer.start();
    at(t0 + 1900);
    timer.skip();
    ASSERT_EQ(records(), "w0@200 W0@300 b1@1900");
    const std::int64_t before = timer.roundIndex();
    ASSERT_EQ(before, 2);
    const auto restarted = restartedWith(storedForm(*list->container()), list->settings);
    const auto reloaded = restarted->container();
    reloaded->tick();
    EXPECT_EQ(reloaded->timer()->roundIndex(), before);
    EXPECT_EQ(reloaded->timer()->completionState(), 0);
}

// A stored state 4 (skipped) ignored ticks, the round button, start and skip, so no interval could
// start again; states 5, 7, -1 and 99 ignored the button, and Skip recorded an interval in that
// state. A state no run leaves behind reads as idle: the button starts, Skip records a skip.
TEST_F(IntervalsPersistence, EveryStoredTimerStateReadsAsOneARunLeaves) {
    struct Case {
        std::int64_t stored, read;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 0}, {7, 0}, {99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Value stored = storedForm(container);
        stored.mutableDictionary()["timerObject"].mutableDictionary()["completionState"] = c.stored;
        LogCapture log;
        const auto restarted = restartedWith(stored, list->settings);
        const auto reloaded = restarted->container();
        KTPomodoroTimer& reloadedTimer = *reloaded->timer();
        EXPECT_EQ(reloadedTimer.completionState(), c.read);
        EXPECT_EQ(std::ranges::count_if(
                      log.lines,
                      [](const std::string& line) { return line.find("read as idle") != std::string::npos; }),
                  c.stored == c.read ? 0 : 1);
        if (c.read != ZKTimerState::Idle) continue;

        reloaded->tick();
        reloadedTimer.timerButtonSelector();
        EXPECT_EQ(reloadedTimer.completionState(), ZKTimerState::Running);
        const std::size_t recorded = reloaded->totalChildsCount();
        reloadedTimer.skip();
        EXPECT_EQ(reloaded->totalChildsCount(), recorded + 1);
        EXPECT_EQ(reloaded->lastPomodoro()->completionState(), ZKTimerState::Skipped);
        EXPECT_EQ(reloadedTimer.completionState(), ZKTimerState::Idle);
    }
}

// A running or paused timer whose stored start, pause or length no run writes (not a number,
// infinite) would never end: the tick compares "not a number" with 0 and waits for ever.
TEST_F(IntervalsPersistence, AStoredTimerWithoutPossibleTimesStillEnds) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::int64_t state;
        const char* key;
        double value;
    };
    const Case cases[] = {
        {"running, start not a number", 1, "startTimeStamp", nan},
        {"running, start infinite", 1, "startTimeStamp", inf},
        {"running, length not a number", 1, "duration", nan},
        {"paused, pause not a number", 2, "pauseTimeStamp", nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value stored = storedForm(container);
        auto& timerForm = stored.mutableDictionary()["timerObject"].mutableDictionary();
        timerForm["completionState"] = c.state;
        timerForm["startTimeStamp"] = t0 - 60;
        timerForm["pauseTimeStamp"] = t0 - 30;
        timerForm[c.key] = c.value;
        const auto restarted = restartedWith(stored, list->settings);
        const auto reloaded = restarted->container();
        reloaded->tick();
        EXPECT_TRUE(std::isfinite(reloaded->timer()->timeIntervalToEnd()));
    }
}

class ClockSetBack : public TimerFixture {
  protected:
    ~ClockSetBack() override { Clock::setFixedNow(std::nullopt); }
    void clockAt(double t) {
        Clock::setFixedNow(t);
        container.tick();
    }
};

// The record made last was kept in memory only: after the clock was set back and the application
// started again, the next round followed the record dated latest once more and the timer offered
// the break it had just recorded. Files without the key still follow the record dated latest.
TEST_F(ClockSetBack, RestartFollowsTheRecordMadeLast) {
    clockAt(t0);
    timer.start();
    clockAt(t0 + 1500.1);
    const double back = t0 - 7200; // 2 h 25 min before W0 ended
    clockAt(back);
    timer.start();
    clockAt(back + 300.1);
    ASSERT_EQ(records(), "B1@-7200 W0@0");
    ASSERT_EQ(timer.roundIndex(), 2);
    const Value stored = storedForm(container);
    ASSERT_EQ(stored["lastRecordedPomodoroID"], Value(container.totalChildAtIndex(0)->ID()));

    struct Case {
        const char* name;
        bool keyStored;
        std::int64_t round;
    };
    for (const Case& c : {Case{"KeyStored", true, 2}, Case{"OlderFileWithoutTheKey", false, 1}}) {
        SCOPED_TRACE(c.name);
        Value file = stored;
        if (!c.keyStored) file.mutableDictionary().erase("lastRecordedPomodoroID");
        const auto restarted = restartedWith(file, list->settings);
        const auto reloaded = restarted->container();
        reloaded->tick();
        EXPECT_EQ(reloaded->timer()->roundIndex(), c.round);
        EXPECT_EQ(reloaded->timer()->completionState(), 0);
    }
}

// A running break saved, and the clock set back 3 h before the restart: the time left once
// exceeded the break's length by those 3 h.
TEST_F(ClockSetBack, RestartedRunningTimerNeverHasMoreTimeLeftThanItsLength) {
    settings.setIsAutorepeatEnabled(true);
    clockAt(t0);
    timer.setIsRest(true);
    timer.setDuration(900);
    timer.start();
    clockAt(t0 + 60);
    const Value stored = storedForm(container);

    Clock::setFixedNow(t0 - 3 * 3600);
    const auto restarted = restartedWith(stored, list->settings);
    const auto reloaded = restarted->container();
    reloaded->tick();
    EXPECT_EQ(reloaded->timer()->completionState(), 1);
    EXPECT_EQ(reloaded->timer()->timeIntervalToEnd(), 900);
    EXPECT_EQ(storedForm(*reloaded)["timerObject"]["startTimeStamp"], Value(t0 - 3 * 3600));
}

TEST(KTPomodoroTimer, FirstStorageVersionReadsItsOldKeys) {
    const Value stored = Value::Dictionary{{"className", "KTPomodoro"},          {"id", "old"},
                                           {"completionState", std::int64_t(2)}, {"isRest", true},
                                           {"pauseStartTimeInterval", 1600.0},   {"startTimeStamp", 1000.0},
                                           {"commonTimeInterval", 900.0}};
    const ZKTreeItemConvertationToNSDictionaryOption firstVersion("Pomodoro_StorageVersion-1.0", false, false,
                                                                  false, true, false);
    auto container = ZKTreeItem::create<KTPomodorosContainer>();
    container->configureTimerWithActivePomodoro_Version1Dictionary(stored, firstVersion);
    const KTPomodoroTimer& timer = *container->timer();
    EXPECT_EQ(timer.completionState(), 2);
    EXPECT_TRUE(timer.isRest());
    EXPECT_EQ(timer.pauseTimeStamp(), 1600);
    EXPECT_EQ(timer.startTimeStamp(), 1000);
    EXPECT_EQ(timer.duration(), 900);
    EXPECT_EQ(timer.ID(), "KTPomodoroTimer");

    auto standard = ZKTreeItem::create<KTPomodoroTimer>();
    standard->configureWithDictionary(stored,
                                      ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions());
    EXPECT_EQ(standard->pauseTimeStamp(), 0); // other layouts know no old keys
    EXPECT_EQ(standard->duration(), 0);
}

TEST_F(IntervalsPersistence, CopyKeepsTheTimerAndTheSkipTime) {
    ASSERT_EQ(skipped->skipTimeStamp(), t0 + 200);
    auto copy = std::dynamic_pointer_cast<KTPomodorosContainer>(container.copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(container));
    EXPECT_EQ(copy->lastPomodoro()->skipTimeStamp(), t0 + 200);
    EXPECT_EQ(copy->timer()->completionState(), 1);
    EXPECT_EQ(copy->timer()->timerDelegate(), copy.get());
}

} // namespace
