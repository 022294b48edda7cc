#pragma once

#include "platform/foundation/AudioOutput.h"
#include "platform/foundation/Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The timer's sound player: the ticking while an interval runs (one looped recording when the
// period is exactly 1 s, else a short click repeated at the period) and the end-of-interval sounds,
// which exist at five loudness levels. An end sound mutes the ticking for its length; a ticking
// start asked for meanwhile waits until then. The shell decides when to tick and what to play.
// Main thread only.
class KTAudioPlayer {
  public:
    struct Folders {
        std::string resources; // the ticking recordings, the bell and the "M4A.zip" archive
        std::string sounds;    // the installed end sounds ("Sounds_notif" in the Library folder)
    };
    // Installs the end sounds from the archive once (when "Win_5.wav" is missing) and loads the bell.
    KTAudioPlayer(AudioOutput& output, Scheduler& scheduler, Folders folders);
    ~KTAudioPlayer();
    KTAudioPlayer(const KTAudioPlayer&) = delete;
    KTAudioPlayer& operator=(const KTAudioPlayer&) = delete;

    // The 27 keys in settings order; "none" has no sound.
    static const std::vector<std::string>& supportedSoundsKeys();
    // A settings value (100 to 126, or the older 0 to 26) as a key; out of range is "none".
    static const std::string& keyForIndex(std::int64_t index);
    // The loudness level 1 to 5 of an end-sound volume (not a number: 5).
    static int soundVolumeLevel(double volume);
    // "Sounds_notif" in the Library folder.
    static std::string soundsDirectoryPath(const std::string& libraryFolder);
    // The mute when an end sound's length cannot be read.
    static constexpr double kUnknownSoundDuration = 3.0;

    double frequency() const { return frequency_; }
    double chronometerVolume() const { return chronometerVolume_; }
    double soundsVolume() const { return soundsVolume_; }
    // The ticking plays at half the set ticking volume.
    double chronometerPlayerVolume() const { return chronometerVolume_ * 0.5; }

    // Whether the ticking sounds: a recording playing, or the click timer running.
    bool isChronometrActive() const;
    void play();
    void stop();
    // Restarts the looped ticking when there is one.
    void synchronyze();
    void setChronometerVolume(double volume);
    // Picks the files of the volume's level.
    void setSoundsVolume(double volume);
    // A new period restarts running ticking in its mode.
    void setFrequency(double seconds);

    // Plays the end sound of a settings value; "none" or a missing file does nothing at all.
    void playSoundAtIndex(std::int64_t index);
    void playSoundForKey(const std::string& key);
    // The installed file name of a settings value at the current level ("Alarm clock_5.wav"), or
    // the bare key when it has no file.
    std::string audioFileNameAtIndex(std::int64_t index) const;
    // The installed file of a key at the current level, when there is one.
    std::optional<std::string> soundPathForKey(const std::string& key) const;
    // The same for a settings value.
    std::optional<std::string> audioFileUrlAtIndex(std::int64_t index) const;
    // Whether a settings value names a sound key at all ("none", and values out of range, do not).
    static bool hasSoundAtIndex(std::int64_t index);
    // Whether a settings value names the vibration, which none of the keys is.
    static bool isSoundAtIndexVibro(std::int64_t index);
    void playCustomOSXAlert();
    // The settings screen's play operations of other platforms: they play nothing here, where
    // its previews go through playSoundAtIndex.
    void playSettingSoundAtIndex(std::int64_t, bool = false) {}
    void playSettingSoundForKey(const std::string&, bool = false) {}
    void complete() {}

    // End sounds still mute the ticking but stay silent.
    bool silentMode() const { return silentMode_; }
    void setSilentMode(bool silent) { silentMode_ = silent; }

  private:
    std::unique_ptr<AudioOutput::Sound> makeResourceSound(const std::string& fileName) const;
    void copyNotificationsSoundsToSoundDirectoryIfNeed() const;
    void updatePathsToSounds();
    void shortClickAction();
    void restoreClickAction();

    AudioOutput& output_;
    Scheduler& scheduler_;
    Folders folders_;
    double frequency_ = 1.0;
    double chronometerVolume_ = 0.5;
    double soundsVolume_ = 1.0;
    std::map<std::string, std::string> audiofilesDictionary_;
    std::unique_ptr<AudioOutput::Sound> audioPlayer_; // the looped ticking or the latest click
    std::optional<CancelHandle> timer_;               // the click timer
    std::unique_ptr<AudioOutput::Sound> player_;      // the end sound
    std::unique_ptr<AudioOutput::Sound> alertAudioPlayer_;
    bool ignoreClick_ = false;
    bool needStartClick_ = false;
    bool silentMode_ = false;
    // Scheduled work holds it weakly and does nothing once the player is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
