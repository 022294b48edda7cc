// Plays one end sound through the application's sound player and output, then quits once it has
// ended: the PulseAudio null-sink test listens for it on the sink's monitor.
// Usage: end_sound_player <library folder> <settings value>
#include "platform/desktop/QtAudioOutput.h"
#include "platform/desktop/QtScheduler.h"
#include "timer/KTAudioPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstdio>
#include <string>

namespace {

// The application's output, keeping the last sound it made: the end sound once it was asked for.
class WatchedOutput : public AudioOutput {
  public:
    std::unique_ptr<Sound> makeSound(const std::string& path) override {
        auto sound = output_.makeSound(path);
        last = sound.get();
        return sound;
    }
    Sound* last = nullptr;

  private:
    QtAudioOutput output_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: end_sound_player <library folder> <settings value>\n");
        return 2;
    }
    QtScheduler scheduler;
    WatchedOutput output;
    KTAudioPlayer player(output, scheduler,
                         {TRELLUNE_SOUNDS_DIR, KTAudioPlayer::soundsDirectoryPath(argv[1])});
    const std::int64_t value = std::stoll(argv[2]);
    const auto path = player.soundPathForKey(KTAudioPlayer::keyForIndex(value));
    if (!path) {
        std::fprintf(stderr, "end_sound_player: no sound for %s\n", argv[2]);
        return 1;
    }
    player.playSoundAtIndex(value);
    if (!output.last) {
        std::fprintf(stderr, "end_sound_player: the sound of %s did not open\n", argv[2]);
        return 1;
    }
    // Loading and starting the sound takes seconds on a loaded machine: the sound's own end is
    // awaited, not its length from now. Half a second more lets the server play out its buffer.
    const QDeadlineTimer deadline(120000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!output.last->isPlaying()) {
            poll.stop();
            QTimer::singleShot(500, &application, &QCoreApplication::quit);
        } else if (deadline.hasExpired()) {
            std::fprintf(stderr, "end_sound_player: the sound did not end within 120 s\n");
            QCoreApplication::exit(1);
        }
    });
    poll.start(50);
    return QCoreApplication::exec();
}
