#pragma once

#include "platform/foundation/AudioOutput.h"

// AudioOutput on QSoundEffect, which plays uncompressed WAV through the sound server. Without a
// sound device the sounds stay silent.
class QtAudioOutput : public AudioOutput {
  public:
    std::unique_ptr<Sound> makeSound(const std::string& path) override;
};
