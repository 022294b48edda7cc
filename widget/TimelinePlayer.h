#pragma once

#include "platform/foundation/Scheduler.h"
#include "widget/Provider.h"

#include <functional>
#include <memory>
#include <optional>

// The widget host's side of the timelines. It shows the latest entry whose date has come (the first
// while none has), switches at the next entry's date, and asks for a new timeline once the last
// date has passed ("at end", once per timeline whose last date lay ahead) or only on a reload
// ("never"). A reload waits kReloadJoin seconds, and those arriving meanwhile join it, so the app's
// burst of requests builds one timeline; a reload asked for while a timeline is being built waits
// for it. A timeline that fails to build keeps the one shown, with its policy. Its counts are the day's, so a
// new day builds a new one. Time from ZKDate, delays on Scheduler::main(); main thread.
class TimelinePlayer {
  public:
    // Builds a timeline and hands it to its argument, once, on the main thread (none: it failed).
    using Source = std::function<void(std::function<void(std::optional<Timeline>)>)>;
    using Show = std::function<void(const SimpleEntry&)>;

    // `show` runs for every entry that comes to be shown (not again for the same entry).
    TimelinePlayer(Source source, Show show);
    ~TimelinePlayer();
    TimelinePlayer(const TimelinePlayer&) = delete;
    TimelinePlayer& operator=(const TimelinePlayer&) = delete;

    static constexpr double kReloadJoin = 0.3;
    // Delays run on the monotonic clock, which stops while the machine sleeps: the wall clock is
    // looked at again at least this often, so what came due during a suspend shows on waking.
    static constexpr double kLongestWait = 5;

    // Asks for a new timeline kReloadJoin seconds from the first request still waiting.
    void reload();
    const std::optional<SimpleEntry>& shownEntry() const { return shown_; }
    const Timeline& timeline() const { return timeline_; }

  private:
    void build();
    void take(std::optional<Timeline> built);
    void play();
    // A delayed call that does nothing once the player is gone.
    CancelHandle later(double seconds, void (TimelinePlayer::*step)());

    Source source_;
    Show show_;
    Timeline timeline_;
    std::optional<SimpleEntry> shown_;
    bool reloadQueued_ = false;
    bool building_ = false;
    bool atEndDue_ = false;
    double nextDay_ = 0;
    CancelHandle nextSwitch_;
    std::shared_ptr<TimelinePlayer*> self_;
};
