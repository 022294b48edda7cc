#pragma once

#include "model/ZKTreeItem.h"
#include "timer/ZKTimerProtocol.h"

#include <cstdint>
#include <optional>
#include <string>

// The one interval timer of the data tree: a work interval or a break with its length, round and
// time stamps. Persisted and synchronised (held by the interval container under "timerObject"),
// so a running timer survives a restart and is merged between devices. It does not sequence
// rounds, read settings or record anything: its delegate, the interval container, does.
class KTPomodoroTimer : public ZKTreeItem, public ZKTimerProtocol {
  public:
    explicit KTPomodoroTimer(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }

    // Paused: resumes; otherwise the generic start.
    void start() override;
    // Stamps resumeTimeStamp in every state, then resumes when paused.
    void resume() override;
    // Also takes the round and the break flag of a KTTimerConfigurationObject.
    void configureWithTimerConfigurator(const ZKTimerConfigurationObject& configuration) override;
    // start(), then tells the delegate, whether or not the start changed anything.
    void startSkipRest(bool skipRest);
    // The one-button action: a running break is skipped, running work paused, a paused timer
    // resumed, an idle one started; nothing when completed or skipped.
    void timerButtonSelector();
    // The start the timer would have if it were resumed at `date` (now by default).
    double fakeStartTimeStamp() const;
    double fakeStartTimeStampForDate(double date) const;

    // The standard configuration; for the first storage version ("Pomodoro_StorageVersion-1.0")
    // also the keys of that layout: "completionState", "isRest", "pauseStartTimeInterval" (the
    // pause), "startTimeStamp" and "commonTimeInterval" (the duration), each 0 when absent.
    void configureWithDictionary(const Value& dictionary,
                                 const ZKTreeItemConvertationToNSDictionaryOption& options) override;

    // ---- Persisted keys -------------------------------------------------------------------------
    double startTimeStamp() const override { return startTimeStamp_; }
    void setStartTimeStamp(double timeStamp) override;
    // The chain id the record of this interval receives.
    const std::optional<std::string>& parentPomodoroID() const { return parentPomodoroID_; }
    void setParentPomodoroID(std::optional<std::string> id);
    bool isRest() const { return isRest_; }
    void setIsRest(bool isRest);
    double pauseTimeStamp() const override { return pauseTimeStamp_; }
    void setPauseTimeStamp(double timeStamp) override;
    double duration() const override { return duration_; }
    void setDuration(double seconds) override;
    // Even: work; odd: break.
    std::int64_t roundIndex() const { return roundIndex_; }
    void setRoundIndex(std::int64_t roundIndex);
    std::int64_t completionState() const override { return completionState_; }
    void setCompletionState(std::int64_t state) override;
    // The setter of the stored key (loads, merges, copies): a state no run leaves behind (skipped,
    // which the delegate records and resets at once, or no state at all) reads as idle, logged.
    void setStoredCompletionState(std::int64_t state);
    double skipTimeStamp() const override { return skipTimeStamp_; }
    void setSkipTimeStamp(double timeStamp) override;
    // The last resume request; a reset leaves it.
    double resumeTimeStamp() const { return resumeTimeStamp_; }
    void setResumeTimeStamp(double timeStamp);

    ZKTimerDelegate* timerDelegate() const override { return timerDelegate_; }
    void setTimerDelegate(ZKTimerDelegate* delegate) override { timerDelegate_ = delegate; }

  private:
    bool isRest_ = false;
    std::int64_t completionState_ = 0;
    double duration_ = 0;
    double skipTimeStamp_ = 0;
    ZKTimerDelegate* timerDelegate_ = nullptr;
    std::int64_t roundIndex_ = 0;
    double startTimeStamp_ = 0;
    double pauseTimeStamp_ = 0;
    std::optional<std::string> parentPomodoroID_;
    double resumeTimeStamp_ = 0;
};
