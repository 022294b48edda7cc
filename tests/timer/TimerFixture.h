#pragma once

#include "model/ZKTreeItem.h"
#include "settings/KTAppSettings.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosContainerDataSource.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Stands in for the task list: the interval container's parent and data source. It records the
// events that climb to it ("added KTPomodoro", "prop completionState", ...).
class FakeTasksList : public ZKTreeItem, public KTPomodorosContainerDataSource {
  public:
    explicit FakeTasksList(Creation c);
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    std::shared_ptr<KTAppSettings> settings;
    std::optional<std::string> selectedTaskID;
    std::set<std::string> tasksInTimerList;
    std::vector<std::string> events;

    std::shared_ptr<KTPomodorosContainer> container() const;

    KTAppSettings* pomodorsContainer_appSettings(const KTPomodorosContainer&) override {
        return settings.get();
    }
    std::optional<std::string> pomodorsContainer_selectedTaskID(const KTPomodorosContainer&) override {
        return selectedTaskID;
    }
    bool pomodorsContainerDoesTaskWithIDVisibleInPomodoro(const KTPomodorosContainer&,
                                                          const std::string& id) override {
        return tasksInTimerList.contains(id);
    }

    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    void treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                       const ZKTreeItemArray& items) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;
};

// A container under a fake task list, on virtual time in UTC, with settings of 25-minute work,
// 5- and 15-minute breaks, a long break after 4, a goal of 8 and auto-repeat off. Time starts at
// 09:00 of `day`.
class TimerFixture : public ::testing::Test {
  protected:
    static constexpr double day = 1'700'006'400; // 2023-11-15 00:00:00 UTC
    static constexpr double t0 = day + 9 * 3600;

    TimerFixture();
    ~TimerFixture() override;

    // Moves the clock to t (never backwards).
    void at(double t) { scheduler.advance(t - scheduler.now()); }
    void tickAt(double t) {
        at(t);
        container.tick();
    }
    // A record appended as the last child.
    std::shared_ptr<KTPomodoro> addRecord(std::int64_t state, bool isRest, std::int64_t round, double start,
                                          double length = 1500, double skipTime = 0);
    // The records as "W0@0 ~B1@1500 w2@1800": W/B completed work or break, w/b skipped, the round,
    // the start less `origin`; "~" when the record is chained to the one before it.
    std::string records(double origin = t0) const;

    TemporaryFolder folder;
    ScopedEnvironment home;
    FakeScheduler scheduler{t0};
    std::shared_ptr<FakeTasksList> list;
    KTPomodorosContainer& container;
    KTPomodoroTimer& timer;
    KTAppSettings& settings;
};
