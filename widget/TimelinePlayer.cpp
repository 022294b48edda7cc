#include "widget/TimelinePlayer.h"

#include "util/ZKDate.h"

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
    later(kReloadJoin, &TimelinePlayer::build);
}

void TimelinePlayer::build() {
    reloadQueued_ = false;
    std::optional<Timeline> built = source_();
    if (!built) return; // the old timeline goes on as it was scheduled
    timeline_ = std::move(*built);
    const double now = ZKDate::date();
    atEndDue_ = timeline_.policy == Timeline::Policy::AtEnd && !timeline_.entries.empty() &&
                timeline_.entries.back().date > now;
    play();
}

void TimelinePlayer::play() {
    nextSwitch_.cancel();
    const auto& entries = timeline_.entries;
    if (entries.empty()) return;
    const double now = ZKDate::date();
    std::size_t current = 0;
    while (current + 1 < entries.size() && entries[current + 1].date <= now)
        ++current;
    if (shown_ != entries[current]) {
        shown_ = entries[current];
        show_(*shown_);
    }
    if (current + 1 < entries.size()) {
        nextSwitch_ = later(entries[current + 1].date - now, &TimelinePlayer::play);
    } else if (atEndDue_ && entries.back().date <= now) {
        atEndDue_ = false;
        reload();
    }
}
