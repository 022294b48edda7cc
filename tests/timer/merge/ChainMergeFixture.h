#pragma once

#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/timer/TimerFixture.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

// One record of a container: ids and links are short names, times are seconds after 09:00.
struct Rec {
    const char* id;
    const char* link; // "" for none
    double start;
    char kind = 'W'; // W/B completed work/break, w/b skipped
    double length = 1500;
    double skip = 0; // when a skipped record was skipped
};

// Three task lists, each with an interval container and settings of 25-minute work, a goal of 8
// and auto-repeat off: the base, the version (the other device) and the local one. The clock
// stands at 15:00 of the day, in UTC.
class ChainMergeFixture : public ::testing::Test {
  public:
    static constexpr double t0 = 1'700'006'400 + 9 * 3600; // 2023-11-15 09:00:00 UTC

    static std::shared_ptr<KTPomodoro> record(const Rec& r);

  protected:
    ChainMergeFixture();
    ~ChainMergeFixture() override;

    static void fill(KTPomodorosContainer& container, std::initializer_list<Rec> records);
    // Fills all three containers alike.
    void fillAll(std::initializer_list<Rec> records);
    // The timer's state, round, start (seconds after 09:00) and link ("" for none).
    static void setTimer(KTPomodorosContainer& container, std::int64_t state, std::int64_t round,
                         double start, const char* link);
    // The records' ids in child order, and the child-id list: "r1 r2".
    static std::string children(const KTPomodorosContainer& container);
    static std::string childIds(const KTPomodorosContainer& container);
    bool merge(ZKTreeItemMergeOption option = ZKTreeItemMergeOption::KeepLocal);

    TemporaryFolder folder;
    ScopedEnvironment home;
    FakeScheduler scheduler{t0 + 6 * 3600};
    std::shared_ptr<FakeTasksList> baseList, versionList, localList;
    KTPomodorosContainer &base, &version, &local;
};
