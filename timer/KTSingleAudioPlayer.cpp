/*
 * Starts a sound and books its end as a scheduler task timed by the file's length, not by a signal
 * from the output. The returned object owns the sound, the handle of the pending task and the
 * completion, so a caller keeps it for as long as the sound should play.
 */
#include "timer/KTSingleAudioPlayer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/WavFile.h"

#include <utility>

std::unique_ptr<KTSingleAudioPlayer> KTSingleAudioPlayer::playSoundWithUrl(AudioOutput& output, Scheduler& scheduler,
                                                                           const std::string& path,
                                                                           std::function<void()> completionBlock) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<KTSingleAudioPlayer> player(new KTSingleAudioPlayer);
    player->completionBlock_ = std::move(completionBlock);
    player->timeInterval_ = Clock::now();
    player->alertAudioPlayer_ = output.makeSound(path);
    double length = 0;
    if (player->alertAudioPlayer_) {
        player->alertAudioPlayer_->setVolume(1.0);
        player->alertAudioPlayer_->play(false);
        length = WavFile::duration(path).value_or(0);
    }
    // The handle is cancelled when the player goes, so the task never runs on a destroyed one.
    player->end_ = scheduler.postDelayed(length, [raw = player.get()] { raw->audioPlayerDidFinishPlaying(); });
    return player;
}

KTSingleAudioPlayer::~KTSingleAudioPlayer() {
    end_.cancel();
}

void KTSingleAudioPlayer::audioPlayerDidFinishPlaying() {
    // The exchange empties the member before the call, so the completion runs at most once and
    // stays alive even if it destroys this player.
    if (auto completion = std::exchange(completionBlock_, nullptr)) completion();
}
