// Plays one end sound through the application's sound player and output, then quits once it has
// had its time: the PulseAudio null-sink test listens for it on the sink's monitor.
// Usage: end_sound_player <library folder> <settings value>
#include "platform/desktop/QtAudioOutput.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/foundation/WavFile.h"
#include "timer/KTAudioPlayer.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: end_sound_player <library folder> <settings value>\n");
        return 2;
    }
    QtScheduler scheduler;
    QtAudioOutput output;
    KTAudioPlayer player(output, scheduler,
                         {TRELLUNE_SOUNDS_DIR, KTAudioPlayer::soundsDirectoryPath(argv[1])});
    const std::int64_t value = std::stoll(argv[2]);
    const auto path = player.soundPathForKey(KTAudioPlayer::keyForIndex(value));
    if (!path) {
        std::fprintf(stderr, "end_sound_player: no sound for %s\n", argv[2]);
        return 1;
    }
    player.playSoundAtIndex(value);
    const double seconds = WavFile::duration(*path).value_or(KTAudioPlayer::kUnknownSoundDuration);
    QTimer::singleShot(int(seconds * 1000) + 1500, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
