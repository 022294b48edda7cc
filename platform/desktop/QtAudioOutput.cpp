/*
 * Plays WAV files through QSoundEffect, one effect for each sound. makeSound() refuses a path it
 * cannot read; otherwise the caller gets a sound whose source has already been set. Loading is
 * asynchronous, so each sound keeps a flag that bridges the time between play() and the moment the
 * effect reports itself playing.
 */
#include "platform/desktop/QtAudioOutput.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

class QtSound : public AudioOutput::Sound {
  public:
    explicit QtSound(const QString& path) {
        effect_.setSource(QUrl::fromLocalFile(path));
        // The effect loads in the background and plays once loaded; until then it counts as playing.
        QObject::connect(&effect_, &QSoundEffect::playingChanged, &effect_, [this] {
            if (effect_.isPlaying()) starting_ = false;
        });
        QObject::connect(&effect_, &QSoundEffect::statusChanged, &effect_, [this] {
            if (effect_.status() == QSoundEffect::Error) starting_ = false;
        });
    }
    void setVolume(double volume) override { effect_.setVolume(float(volume)); }
    void play(bool loopForever) override {
        effect_.stop();
        effect_.setLoopCount(loopForever ? QSoundEffect::Infinite : 1);
        // A source that failed to load will never start; setting the flag for it would make
        // isPlaying() answer true until stop().
        starting_ = effect_.status() != QSoundEffect::Error;
        effect_.play();
    }
    void stop() override {
        starting_ = false;
        effect_.stop();
    }
    bool isPlaying() const override { return starting_ || effect_.isPlaying(); }

  private:
    QSoundEffect effect_;
    bool starting_ = false;
};

} // namespace

std::unique_ptr<AudioOutput::Sound> QtAudioOutput::makeSound(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isReadable()) return nullptr;
    return std::make_unique<QtSound>(file);
}
