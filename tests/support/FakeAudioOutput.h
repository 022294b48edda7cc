#pragma once

#include "platform/foundation/AudioOutput.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// Records every sound made and what was done with it; a record outlives its sound, which marks it
// dropped. Sounds play until stopped or dropped, or until a test clears `playing`.
class FakeAudioOutput : public AudioOutput {
  public:
    struct Record {
        std::string path;
        double volume = 1.0;
        int playCount = 0;
        bool loops = false;
        bool playing = false;
        bool dropped = false;
    };

    std::unique_ptr<Sound> makeSound(const std::string& path) override;

    // Every sound made, oldest first.
    const std::vector<std::shared_ptr<Record>>& sounds() const { return sounds_; }
    // The sounds made for files whose name is `fileName`.
    std::vector<std::shared_ptr<Record>> soundsNamed(const std::string& fileName) const;
    // Paths for which makeSound answers null.
    void failPath(const std::string& path) { failing_.insert(path); }

  private:
    std::vector<std::shared_ptr<Record>> sounds_;
    std::set<std::string> failing_;
};
