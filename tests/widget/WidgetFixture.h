#pragma once

#include "platform/foundation/ProcessRole.h"
#include "settings/KTAppSettings.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/PinnedCalendar.h"
#include "tests/support/TemporaryFolder.h"
#include "timer/KTPomodoroTimer.h"
#include "widget/Provider.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

// The provider's timeline once its load, read on the share's queue, came back through `scheduler`
// (which waits for that queue: KTExtentionsSyncManager::waitForWrites).
inline std::optional<Timeline> timelineOf(const Provider& provider, FakeScheduler& scheduler) {
    std::optional<std::optional<Timeline>> answer;
    provider.getTimeline([&](std::optional<Timeline> timeline) { answer = std::move(timeline); });
    scheduler.runPending();
    EXPECT_TRUE(answer) << "the provider did not answer";
    return answer.value_or(std::nullopt);
}

// 2026-12-15 09:00 in Berlin: far from midnight, so "today" holds every interval a test runs.
inline constexpr double kMorning = 1'797'321'600;

// A temporary home, virtual time in a pinned zone, and an app root with a 25-minute work interval,
// breaks of 5 and 15 minutes, a target of 10, auto-repeat and the round reset off.
class WidgetTest : public ::testing::Test {
  protected:
    WidgetTest() {
        ProcessRole::set(ProcessRole::Kind::App);
        KTExtentionsSyncManager::resetForTesting();
        auto settings = root->settings();
        settings->setPomodoroLenght(25);
        settings->setRestTime(5);
        settings->setBigRestTime(15);
        settings->setPomodorosPerDay(10);
        settings->setIsAutorepeatEnabled(false);
        settings->setResetRoundIfRestIsMoreThatBigRest(false);
        root->tasksList()->tick();
    }
    ~WidgetTest() override {
        KTExtentionsSyncManager::resetForTesting();
        ProcessRole::set(ProcessRole::Kind::App);
    }

    // Runs the app's timer for a while, ticking as the app does.
    void run(double seconds) {
        for (double left = seconds; left > 0; left -= 5) {
            scheduler.advance(std::min(5.0, left));
            root->tasksList()->tick();
        }
    }
    std::shared_ptr<KTPomodoroTimer> timer() const { return root->tasksList()->timer(); }

    // "+0 run work end+600 len1500 done0/10 'Write' | ... | at end": dates relative to now.
    static std::string describe(const Timeline& timeline, double now) {
        std::ostringstream out;
        for (const SimpleEntry& e : timeline.entries) {
            out << "+" << e.date - now << (e.isActive ? " run " : " idle ") << (e.isRest ? "break" : "work");
            if (e.endDate) out << " end+" << *e.endDate - now;
            if (!e.isActive) out << " left" << e.intervalToEnd;
            out << " len" << e.duration << " done" << e.completedIntervals << "/" << e.targetIntervals;
            if (!e.taskTitle.empty()) out << " '" << e.taskTitle << "'";
            out << " | ";
        }
        out << (timeline.policy == Timeline::Policy::AtEnd ? "at end" : "never");
        return out.str();
    }
    std::string describe(const Timeline& timeline) const { return describe(timeline, scheduler.now()); }
    std::optional<Timeline> timelineOf(const Provider& provider) { return ::timelineOf(provider, scheduler); }

    TemporaryHome home;
    PinnedCalendar zone{"Europe/Berlin"};
    FakeScheduler scheduler{kMorning};
    // The share's writes take no virtual time.
    std::shared_ptr<void> drain =
        scheduler.waitForBackground([] { KTExtentionsSyncManager::waitForWrites(); });
    std::shared_ptr<KTLocalDataTreeItem> root = ZKTreeItem::create<KTLocalDataTreeItem>();
};
