/*
 * Plays a timeline against the wall clock and fetches its replacement. A reload leads through a
 * short delay to build, the source's answer goes to take, and play shows the due entry and
 * schedules itself again. The two flags keep builds from overlapping, and delayed steps and
 * answers reach the player through a weak pointer, so they lapse once it is destroyed.
 */
#include "widget/TimelinePlayer.h"

#include "util/CalendarHelpers.h"
#include "util/ZKDate.h"

#include <algorithm>

TimelinePlayer::TimelinePlayer(Source source, Show show)
    : source_(std::move(source)), show_(std::move(show)), self_(std::make_shared<TimelinePlayer*>(this)) {}

TimelinePlayer::~TimelinePlayer() {
    nextSwitch_.cancel();
}

CancelHandle TimelinePlayer::later(double seconds, void (TimelinePlayer::*step)()) {
    std::weak_ptr<TimelinePlayer*> weak = self_;
    return Scheduler::main().postDelayed(seconds, [weak, step] {
        if (auto self = weak.lock()) ((*self)->*step)();
    });
}

void TimelinePlayer::reload() {
    if (reloadQueued_) return;
    reloadQueued_ = true;
    if (!building_) later(kReloadJoin, &TimelinePlayer::build);
}

void TimelinePlayer::build() {
    // Both flags change before the source runs, because it may answer at once; a reload during the
    // build sets the first again, and take then queues another build.
    reloadQueued_ = false;
    building_ = true;
    std::weak_ptr<TimelinePlayer*> weak = self_;
    source_([weak](std::optional<Timeline> built) {
        if (auto self = weak.lock()) (*self)->take(std::move(built));
    });
}

void TimelinePlayer::take(std::optional<Timeline> built) {
    building_ = false;
    if (reloadQueued_) later(kReloadJoin, &TimelinePlayer::build);
    if (!built) return; // the old timeline goes on as it was scheduled
    timeline_ = std::move(*built);
    const double now = ZKDate::date();
    nextDay_ = CalendarHelpers::firstMomentOfNextDayForDate(now);
    // A timeline already past its last date must not ask for another, or each answer would trigger
    // the next build.
    atEndDue_ = timeline_.policy == Timeline::Policy::AtEnd && !timeline_.entries.empty() &&
                timeline_.entries.back().date > now;
    play();
}

void TimelinePlayer::play() {
    nextSwitch_.cancel();
    const double now = ZKDate::date();
    if (!timeline_.entries.empty() && now >= nextDay_) {
        // If that build fails, this date stands and play asks again about 5 seconds later.
        nextDay_ = now + kLongestWait; // once, until the new day's timeline is built
        reload();
    }
    const auto& entries = timeline_.entries;
    if (entries.empty()) return;
    std::size_t current = 0;
    while (current + 1 < entries.size() && entries[current + 1].date <= now)
        ++current;
    if (shown_ != entries[current]) {
        shown_ = entries[current];
        show_(*shown_);
    }
    double wait = kLongestWait;
    if (current + 1 < entries.size()) {
        // The loop stopped at a date after now, so this wait is positive.
        wait = std::min(wait, entries[current + 1].date - now);
    } else if (atEndDue_ && entries.back().date <= now) {
        atEndDue_ = false;
        reload();
    }
    nextSwitch_ = later(wait, &TimelinePlayer::play);
}
