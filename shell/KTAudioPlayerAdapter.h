#pragma once

#include "shell/KTShellServices.h"
#include "timer/KTAudioPlayer.h"

#include <algorithm>

// The timer's sound player as the shell sees it.
class KTAudioPlayerAdapter : public KTAudioPlayerPort {
  public:
    explicit KTAudioPlayerAdapter(KTAudioPlayer& player) : player_(player) {}

    bool isChronometrActive() const override { return player_.isChronometrActive(); }
    void play() override { player_.play(); }
    void stop() override { player_.stop(); }
    void setChronometerVolume(double volume) override { player_.setChronometerVolume(volume); }
    void setSoundsVolume(double volume) override { player_.setSoundsVolume(volume); }
    void setFrequency(double seconds) override { player_.setFrequency(seconds); }
    // Every value past the last key (126) names no sound; capping keeps it in the signed range.
    void playSoundAtIndex(std::uint64_t index) override {
        player_.playSoundAtIndex(std::int64_t(std::min<std::uint64_t>(index, 127)));
    }

  private:
    KTAudioPlayer& player_;
};
