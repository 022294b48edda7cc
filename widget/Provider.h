#pragma once

#include "timer/KTLocalPushNotificationConfigurator.h"
#include "widget/SimpleEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTLocalDataTreeItem;

// A timeline: entries in date order, and when the host asks for the next one.
struct Timeline {
    enum class Policy {
        AtEnd, // once the last entry's date has passed
        Never, // only when the app asks for a reload
    };
    std::vector<SimpleEntry> entries;
    Policy policy = Policy::Never;
};

// The widget's timeline provider. It owns the widget's root (shared by all its copies) and before
// every timeline loads the app's shared tree into it, runs the task list's tick once so that an
// interval that ended after the app wrote the file is settled as the app would settle it (the copy
// is never written back), and turns the timer's plan of interval ends into entries. The file is
// read off the main thread, which takes the read tree over. Time comes from ZKDate and the calendar
// from the user's settings. Main thread.
class Provider {
  public:
    // No root: one idle entry of the defaults (target 10, nothing done, no title).
    explicit Provider(std::shared_ptr<KTLocalDataTreeItem> item);

    // The sample entry shown before the first timeline (it reads no file).
    SimpleEntry placeholder() const;
    SimpleEntry getSnapshot() const { return placeholder(); }
    // Runs `completion` once on the main thread, with the timeline once the shared file is loaded:
    // none when the file exists but cannot be used (the root is then unchanged and the host keeps
    // the timeline it has).
    using TimelineCompletion = std::function<void(std::optional<Timeline>)>;
    void getTimeline(TimelineCompletion completion) const;

    const std::shared_ptr<KTLocalDataTreeItem>& item() const { return item_; }

    // ---- Values of one root (none: no root) ----------------------------------------------------
    static bool timerIsRunning(const KTLocalDataTreeItem* root);
    // Whole seconds to the end of the current interval, never below 0.
    static std::int64_t secondsToEnd(const KTLocalDataTreeItem* root);
    // The selected task's title; empty when there is none, or when it is the default task and
    // fewer than two tasks are active.
    static std::string selectedTaskTitle(const KTLocalDataTreeItem* root);
    // The timeline of the root as it stands now (no load, no tick), from the timer's plan of
    // interval ends; the second form takes the plan as given.
    static Timeline timelineFor(const KTLocalDataTreeItem* root);
    static Timeline timelineFor(const KTLocalDataTreeItem* root,
                                const std::vector<KTLocalPushNotificationConfigurator>& plan);

  private:
    std::shared_ptr<KTLocalDataTreeItem> item_;
};
