#pragma once

#include <memory>
#include <string>

// Plays sound files. The desktop plays through the system's sound server; tests use a recording
// fake. Main thread only.
class AudioOutput {
  public:
    // One loaded sound file. Destroying it silences it.
    class Sound {
      public:
        virtual ~Sound() = default;
        // 0 (silent) to 1 (as recorded).
        virtual void setVolume(double volume) = 0;
        // Plays from the beginning: once, or over and over until stopped.
        virtual void play(bool loopForever) = 0;
        virtual void stop() = 0;
        // From `play` until it ends or is stopped.
        virtual bool isPlaying() const = 0;
    };

    virtual ~AudioOutput() = default;
    // A sound for the file, or null when the file cannot be opened.
    virtual std::unique_ptr<Sound> makeSound(const std::string& path) = 0;
};
