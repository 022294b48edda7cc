/*
 * Turns the timer, task list and settings of one data tree into the entries a widget shows. A
 * timeline request loads the tree, ticks its task list and only then builds entries, while the
 * static functions work on the root they are given and read a null one as defaults. A running
 * timer with a plan gives chained entries for the planned intervals and a closing idle one;
 * otherwise a single idle entry stands for the present. Either result can gain a final work entry
 * that replaces a break nobody started.
 */
#include "widget/Provider.h"

#include "model/ZKTimeInterval.h"
#include "settings/KTAppSettings.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodoroTimer.h"
#include "timer/KTPomodorosContainer.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kDefaultTarget = 10;

// Truncated toward zero; a value that is not finite or lies outside the range reads as 0 or the
// nearest bound, so nothing a damaged file holds can overflow a conversion.
std::int64_t wholeSeconds(double seconds) {
    // Infinities end here too and read as 0, not as a bound; a finite 1e30 is clamped below, and
    // -2.7 gives -2.
    if (!std::isfinite(seconds)) return 0;
    // Lies below the largest 64-bit value, about 9.22e18, so the cast after the clamp stays in
    // range.
    constexpr double limit = 9.0e18;
    return std::int64_t(std::trunc(std::clamp(seconds, -limit, limit)));
}

std::shared_ptr<KTPomodoroTimer> timerOf(const KTLocalDataTreeItem* root) {
    if (!root || !root->tasksList()) return nullptr;
    return root->tasksList()->timer();
}

// The fields every entry of one timeline shares.
struct Common {
    std::int64_t appearance = 0;
    std::string title;
    std::int64_t target = kDefaultTarget;
};

// The entry has no end date, so the view shows the fixed `toEnd`. `done` is passed apart from
// `Common` because it grows along a timeline.
SimpleEntry idleEntry(const Common& common, double date, std::int64_t toEnd, std::int64_t duration,
                      bool isRest, std::int64_t done) {
    return {date,   std::nullopt,      toEnd,        duration, false,
            isRest, common.appearance, common.title, done,     common.target};
}

} // namespace

Provider::Provider(std::shared_ptr<KTLocalDataTreeItem> item) : item_(std::move(item)) {}

SimpleEntry Provider::placeholder() const {
    const auto settings = item_ ? item_->settings() : nullptr;
    Common sample{settings ? std::int64_t(settings->appAppearance()) : 0, "My task", kDefaultTarget};
    return idleEntry(sample, ZKDate::date(), 1500, 1500, false, 0);
}

void Provider::getTimeline(TimelineCompletion completion) const {
    if (!item_) return completion(timelineFor(nullptr));
    // The callback holds its own reference to the tree and calls only static functions, so the
    // load can finish after this Provider is gone.
    KTExtentionsSyncManager::loadDataFromStorage(
        item_, [item = item_, completion = std::move(completion)](bool usable) {
            if (!usable) return completion(std::nullopt);
            if (auto list = item->tasksList()) list->tick();
            completion(timelineFor(item.get()));
        });
}

bool Provider::timerIsRunning(const KTLocalDataTreeItem* root) {
    const auto timer = timerOf(root);
    return timer && timer->isTimerActive() && timer->completionState() == 1 && timer->timeIntervalToEnd() > 0;
}

std::int64_t Provider::secondsToEnd(const KTLocalDataTreeItem* root) {
    const auto timer = timerOf(root);
    return timer ? std::max<std::int64_t>(0, wholeSeconds(timer->timeIntervalToEnd())) : 0;
}

std::string Provider::selectedTaskTitle(const KTLocalDataTreeItem* root) {
    if (!root || !root->tasksList()) return "";
    const auto& list = root->tasksList();
    const auto id = list->selectedTaskId();
    const auto task = id ? list->taskByID(*id) : nullptr;
    if (!task) return "";
    if (task->isDefaultTask() && list->tasksContainer()->filteredActiveTasksArray().size() < 2) return "";
    return task->title();
}

Timeline Provider::timelineFor(const KTLocalDataTreeItem* root) {
    const auto list = root ? root->tasksList() : nullptr;
    return timelineFor(root, list ? list->pomodorosContainer()->localPushNotificationsArray()
                                  : std::vector<KTLocalPushNotificationConfigurator>{});
}

Timeline Provider::timelineFor(const KTLocalDataTreeItem* root,
                               const std::vector<KTLocalPushNotificationConfigurator>& plan) {
    const auto settings = root ? root->settings() : nullptr;
    const auto list = root ? root->tasksList() : nullptr;
    const auto timer = timerOf(root);
    const double now = ZKDate::date();
    const Common common{settings ? std::int64_t(settings->appAppearance()) : 0, selectedTaskTitle(root),
                        settings ? std::int64_t(settings->pomodorosPerDay()) : kDefaultTarget};
    std::int64_t done =
        list ? std::int64_t(list->completedPomodorosCountInTimeInterval(*ZKTimeInterval::today())) : 0;

    Timeline timeline;
    // A running timer whose plan came out empty is shown as not running rather than as nothing.
    if (timerIsRunning(root) && !plan.empty()) {
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const double end = plan[i].timeStamp;
            // The plan holds interval ends, so a length comes from the element before: if the
            // first ends at 1000 with a next duration of 300 and the second ends at 1300, the
            // second entry starts at 1300 - 300 = 1000. The first takes the timer's own duration;
            // timerIsRunning has already ruled out a null timer.
            const std::int64_t length =
                wholeSeconds(i == 0 ? timer->duration() : plan[i - 1].nextIntervalDuration);
            // The first entry starts now even if its interval began earlier, so it is due at once.
            const double start = i == 0 ? now : end - double(length);
            // An interval of length 0 gives way to the one that follows it.
            if (!timeline.entries.empty() && timeline.entries.back().date == start)
                timeline.entries.pop_back();
            timeline.entries.push_back({start, end, 0, length, true, plan[i].isRestType(), common.appearance,
                                        common.title, done, common.target});
            // Raised after the entry is stored, so an interval does not count itself: from 3 done,
            // a plan of work, break, work gives 3, 4, 4 and the closing entry 5.
            if (!plan[i].isRestType()) ++done;
        }
        const auto& last = plan.back();
        const std::int64_t next = wholeSeconds(last.nextIntervalDuration);
        // After the last planned end the opposite kind waits unstarted, with its whole length to
        // go.
        timeline.entries.push_back(idleEntry(common, last.timeStamp, next, next, !last.isRestType(), done));
        timeline.policy = Timeline::Policy::AtEnd;
    } else {
        timeline.entries.push_back(idleEntry(common, now, secondsToEnd(root),
                                             timer ? wholeSeconds(timer->duration()) : 0,
                                             timer && timer->isRest(), done));
        timeline.policy = Timeline::Policy::Never;
    }

    // A break not started within the wait is dropped and the next round is work.
    const SimpleEntry& last = timeline.entries.back();
    if (settings && settings->resetRoundIfRestIsMoreThatBigRest() && !last.isActive && last.isRest) {
        // Minutes to seconds: selected rests of 15 and 5 give 60 × 15 = 900, so the work entry
        // comes 15 minutes after the break's.
        const double wait =
            60.0 * double(std::max(settings->bigRestTimeSelected(), settings->restTimeSelected()));
        const std::int64_t work = 60 * std::int64_t(settings->pomodoroLenghtSelected());
        // The entry is built before push_back can move the storage `last` refers to; do not use
        // `last` after this line.
        timeline.entries.push_back(idleEntry(common, last.date + wait, work, work, false, done));
    }
    return timeline;
}
