#pragma once

#include "platform/foundation/AudioOutput.h"
#include "platform/foundation/Scheduler.h"

#include <functional>
#include <memory>
#include <string>

// Plays one sound file once and then runs a completion, whether or not the file could be played.
// The end is the file's length after the start (at once for a file that cannot be played or
// measured). Destroying the player silences it and drops the completion. Main thread only.
class KTSingleAudioPlayer {
  public:
    static std::unique_ptr<KTSingleAudioPlayer> playSoundWithUrl(AudioOutput& output, Scheduler& scheduler,
                                                                 const std::string& path,
                                                                 std::function<void()> completionBlock);
    ~KTSingleAudioPlayer();
    KTSingleAudioPlayer(const KTSingleAudioPlayer&) = delete;
    KTSingleAudioPlayer& operator=(const KTSingleAudioPlayer&) = delete;

    // When it was made, in seconds since 1970.
    double timeInterval() const { return timeInterval_; }

  private:
    KTSingleAudioPlayer() = default;
    void audioPlayerDidFinishPlaying();

    std::function<void()> completionBlock_;
    double timeInterval_ = 0;
    std::unique_ptr<AudioOutput::Sound> alertAudioPlayer_;
    CancelHandle end_;
};
