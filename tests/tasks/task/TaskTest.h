#pragma once

#include "settings/HVAppSettings.h"
#include "tasks/KTApplicationContext.h"
#include "tasks/KTTask.h"
#include "tests/support/PinnedCalendarTest.h"

#include <memory>

// A task test: the calendar and the clock pinned (Europe/Berlin, weeks from Monday, unless the
// test pins others) and an application context whose settings the test may set.
class TaskTest : public PinnedCalendarTest, public KTApplicationContext {
  protected:
    void SetUp() override {
        pin("Europe/Berlin", 2);
        setNow("2024-05-06 12:00:00"); // a Monday
        KTApplicationContext::setShared(this);
    }
    void TearDown() override {
        KTApplicationContext::setShared(nullptr);
        PinnedCalendarTest::TearDown();
    }
    std::shared_ptr<HVAppSettings> hvSettings() const override { return settings; }

    // A task observed as in a live tree.
    static std::shared_ptr<KTTask> observedTask() {
        auto task = ZKTreeItem::create<KTTask>();
        task->beginObservation();
        return task;
    }

    std::shared_ptr<HVAppSettings> settings;
};
