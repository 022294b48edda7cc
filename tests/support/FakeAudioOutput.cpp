/*
 * Makes sounds that play nothing and write each call into a Record. The sound and the
 * FakeAudioOutput share ownership of that record, so a test can still read it after the code under
 * test has destroyed the sound.
 */
#include "tests/support/FakeAudioOutput.h"

#include <filesystem>

namespace {

class FakeSound : public AudioOutput::Sound {
  public:
    explicit FakeSound(std::shared_ptr<FakeAudioOutput::Record> record) : record_(std::move(record)) {}
    ~FakeSound() override {
        // Destroying a sound also ends its playing, as stop would.
        record_->playing = false;
        record_->dropped = true;
    }
    void setVolume(double volume) override { record_->volume = volume; }
    void play(bool loopForever) override {
        ++record_->playCount;
        record_->loops = loopForever;
        record_->playing = true;
    }
    void stop() override { record_->playing = false; }
    bool isPlaying() const override { return record_->playing; }

  private:
    std::shared_ptr<FakeAudioOutput::Record> record_;
};

} // namespace

std::unique_ptr<AudioOutput::Sound> FakeAudioOutput::makeSound(const std::string& path) {
    // A failed path leaves no record, so sounds() lists successes only.
    if (failing_.count(path)) return nullptr;
    auto record = std::make_shared<Record>();
    record->path = path;
    sounds_.push_back(record);
    return std::make_unique<FakeSound>(record);
}

std::vector<std::shared_ptr<FakeAudioOutput::Record>>
FakeAudioOutput::soundsNamed(const std::string& fileName) const {
    std::vector<std::shared_ptr<Record>> named;
    // Only the last path component counts: "/sounds/blocked.wav" matches "blocked.wav" but not
    // "/sounds/blocked.wav".
    for (const auto& record : sounds_)
        if (std::filesystem::path(record->path).filename() == fileName) named.push_back(record);
    return named;
}
