#pragma once

#include "shell/KTRootController.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/shell/FakeShellModel.h"
#include "tests/support/shell/ShellFakes.h"

#include <gtest/gtest.h>
#include <memory>

class KTAppSettings;
class KTPomodoroTimer;

// A root controller over a fake root (real settings, interval container and timer) and a fake
// sync storage, on virtual time in UTC starting at 09:00. Settings: 25-minute work, 5- and
// 15-minute breaks, a long break after 4, a goal of 8, auto-repeat and ticking off.
class ShellFixture : public ::testing::Test, public ShellNeighbourFakes {
  protected:
    static constexpr double day = 1'700'006'400; // 2023-11-15 00:00:00 UTC
    static constexpr double t0 = day + 9 * 3600;

    ShellFixture();
    ~ShellFixture() override;

    KTRootController::Factories factories();
    KTRootController::Services services();
    // Makes the controller and its model; `loaded` also reports the first data update.
    void makeController(bool loaded = true);

    KTAppSettings& settings() const;
    KTPomodoroTimer& timer() const;
    FakeTaskListModel& list() const { return root->list(); }
    // Starts an interval of `minutes` now.
    void startInterval(bool isRest, double minutes = 25);
    // A completed record of work (or a break) that started at `start`.
    void addRecord(double start, bool isRest = false);
    int count(const std::string& entry) const;

    TemporaryFolder folder;
    ScopedEnvironment home{"TRELLUNE_HOME", folder.path()};
    FakeScheduler scheduler{t0};
    FakeAlertPort alerts;
    FakeRootModel* root = nullptr;
    FakeSyncStorage* storage = nullptr;
    std::shared_ptr<KTRootController> controller;
};
