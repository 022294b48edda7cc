#include "timer/KTAudioPlayer.h"

#include "platform/foundation/WavFile.h"
#include "platform/foundation/ZKLog.h"
#include "platform/foundation/ZipArchive.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkerFile = "/Win_5.wav";
constexpr const char* kArchive = "M4A.zip";
constexpr const char* kLoopedTicking = "clock-ticking-2.wav";
constexpr const char* kClick = "clock-ticking-2-short.wav";
constexpr const char* kBell = "kitchen_timer_bell_ring.wav";

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A private folder (mkdtemp, mode 0700) removed with its contents when this goes.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "trellune-sounds-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// "Win.wav" of level 5 becomes "Win_5.wav".
std::string installedName(const std::string& fileName, int level) {
    std::string name;
    for (char c : fileName) {
        if (c == '.')
            name += "_" + std::to_string(level) + ".";
        else
            name += c;
    }
    return name;
}

// Whether an earlier start installed every sound: the marker goes in last, and a sound since
// removed, or one a full disk left empty before whole files were moved in, is missing.
bool soundsInstalled(const std::string& folder) {
    std::error_code error;
    if (fs::file_size(folder + kMarkerFile, error) == 0 || error) return false;
    for (const std::string& key : KTAudioPlayer::supportedSoundsKeys()) {
        if (key == "none") continue;
        for (int level = 1; level <= 5; ++level)
            if (fs::file_size(folder + "/" + key + "_" + std::to_string(level) + ".wav", error) == 0 || error)
                return false;
    }
    return true;
}

// Puts `source` in at `target` whole or not at all; a target of the same size is taken as whole.
bool installWhole(const fs::path& source, const fs::path& target) {
    std::error_code error;
    const auto size = fs::file_size(source, error);
    if (error) return false;
    if (fs::file_size(target, error) == size && !error) return true;
    const fs::path partial = target.string() + ".partial";
    fs::remove(partial, error);
    const bool copied = fs::copy_file(source, partial, error) && fs::file_size(partial, error) == size && !error;
    if (copied) fs::rename(partial, target, error);
    if (copied && !error) return true;
    fs::remove(partial, error);
    return false;
}

} // namespace

KTAudioPlayer::KTAudioPlayer(AudioOutput& output, Scheduler& scheduler, Folders folders)
    : output_(output), scheduler_(scheduler), folders_(std::move(folders)) {
    setFrequency(1.0);
    setChronometerVolume(0.5);
    setSoundsVolume(1.0);
    copyNotificationsSoundsToSoundDirectoryIfNeed();
    updatePathsToSounds();
    alertAudioPlayer_ = makeResourceSound(kBell);
    if (!alertAudioPlayer_) ZKLog::log("ERROR::%s", ("cannot open the sound " + std::string(kBell)).c_str());
}

KTAudioPlayer::~KTAudioPlayer() {
    stop();
}

const std::vector<std::string>& KTAudioPlayer::supportedSoundsKeys() {
    static const std::vector<std::string> keys = {
        "none",          "Alarm clock", "Bongos",       "Bottles", "Chimes",        "Circles",    "Complete",
        "Crystal",       "Double",      "Grig",         "Jungle",  "Magic",         "Mechanical", "Meow",
        "Old telephone", "Reminder",    "Ringing Bell", "Stroll",  "Train whistle", "Trill",      "Triple",
        "Trumpet",       "Victory",     "Waves",        "Whistle", "Win",           "Yeehaw"};
    return keys;
}

const std::string& KTAudioPlayer::keyForIndex(std::int64_t index) {
    const auto& keys = supportedSoundsKeys();
    if (index > 99) index -= 100;
    // Negative values name nothing either.
    if (index < 0 || index >= std::int64_t(keys.size())) index = 0;
    return keys[std::size_t(index)];
}

int KTAudioPlayer::soundVolumeLevel(double volume) {
    const double x = volume * 10;
    if (x <= 3) return 1;
    if (x <= 5) return 2;
    if (x <= 7) return 3;
    if (x <= 9) return 4;
    return 5;
}

std::string KTAudioPlayer::soundsDirectoryPath(const std::string& libraryFolder) {
    return libraryFolder + "/Sounds_notif";
}

bool KTAudioPlayer::isChronometrActive() const {
    return (audioPlayer_ && audioPlayer_->isPlaying()) || (timer_ && !timer_->isCancelled());
}

void KTAudioPlayer::play() {
    if (ignoreClick_) {
        needStartClick_ = true;
        return;
    }
    if (frequency_ != 1.0) {
        if (timer_) return;
        // A period of zero or less would click without pause.
        if (!(frequency_ > 0)) return;
        timer_ = scheduler_.repeat(frequency_, alive_, [this] { shortClickAction(); });
        shortClickAction();
        return;
    }
    audioPlayer_ = makeResourceSound(kLoopedTicking);
    if (!audioPlayer_) return;
    audioPlayer_->setVolume(chronometerPlayerVolume());
    audioPlayer_->play(true);
}

void KTAudioPlayer::stop() {
    if (timer_) timer_->cancel();
    timer_.reset();
    audioPlayer_.reset();
}

void KTAudioPlayer::synchronyze() {
    if (audioPlayer_) play();
}

void KTAudioPlayer::setChronometerVolume(double volume) {
    chronometerVolume_ = volume;
    if (audioPlayer_) audioPlayer_->setVolume(chronometerPlayerVolume());
}

void KTAudioPlayer::setSoundsVolume(double volume) {
    soundsVolume_ = volume;
    updatePathsToSounds();
}

void KTAudioPlayer::setFrequency(double seconds) {
    const bool changed = seconds != frequency_;
    frequency_ = seconds;
    if (changed && isChronometrActive()) {
        stop();
        play();
    }
}

void KTAudioPlayer::playSoundAtIndex(std::int64_t index) {
    playSoundForKey(keyForIndex(index));
}

void KTAudioPlayer::playSoundForKey(const std::string& key) {
    const auto path = soundPathForKey(key);
    if (!path) return;
    const double duration = WavFile::duration(*path).value_or(kUnknownSoundDuration);
    if (audioPlayer_ && audioPlayer_->isPlaying()) audioPlayer_->setVolume(0);
    ignoreClick_ = true;
    scheduler_.postDelayed(duration, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) restoreClickAction();
    });
    if (silentMode_) return;
    player_ = output_.makeSound(*path);
    if (!player_) return;
    player_->setVolume(1.0);
    player_->play(false);
}

std::string KTAudioPlayer::audioFileNameAtIndex(std::int64_t index) const {
    const std::string& key = keyForIndex(index);
    const auto path = soundPathForKey(key);
    return path ? fs::path(*path).filename().string() : key;
}

std::optional<std::string> KTAudioPlayer::soundPathForKey(const std::string& key) const {
    const auto found = audiofilesDictionary_.find(key);
    if (found == audiofilesDictionary_.end()) return std::nullopt;
    return found->second;
}

void KTAudioPlayer::playCustomOSXAlert() {
    if (alertAudioPlayer_) alertAudioPlayer_->play(false);
}

std::unique_ptr<AudioOutput::Sound> KTAudioPlayer::makeResourceSound(const std::string& fileName) const {
    const std::string path = folders_.resources + "/" + fileName;
    return exists(path) ? output_.makeSound(path) : nullptr;
}

void KTAudioPlayer::copyNotificationsSoundsToSoundDirectoryIfNeed() const {
    std::error_code error;
    fs::create_directories(folders_.sounds, error);
    if (soundsInstalled(folders_.sounds)) return;

    const ScratchFolder scratch;
    if (scratch.path().empty()) return;
    const auto unpacked = ZipArchive::unpack(folders_.resources + "/" + kArchive, scratch.path());
    for (const std::string& entry : unpacked.refused)
        ZKLog::log("WARNING::%s", ("sound archive entry refused: " + entry).c_str());
    std::optional<fs::path> marker;
    // An entry left out (no room to unpack it) leaves the install unfinished too.
    bool whole = unpacked.opened && unpacked.refused.empty();
    for (int level = 1; level <= 5; ++level) {
        const fs::path levelFolder = fs::path(scratch.path()) / "M4A" / ("Level " + std::to_string(level));
        for (const auto& file : fs::directory_iterator(levelFolder, error)) {
            if (!file.is_regular_file(error)) continue;
            const fs::path target = fs::path(folders_.sounds) / installedName(file.path().filename().string(), level);
            if (target.string() == folders_.sounds + kMarkerFile)
                marker = file.path();
            else
                whole = installWhole(file.path(), target) && whole;
        }
    }
    whole = whole && marker && installWhole(*marker, folders_.sounds + kMarkerFile);
    if (!whole) ZKLog::log("ERROR::%s", ("not every sound could be put in " + folders_.sounds).c_str());
}

void KTAudioPlayer::updatePathsToSounds() {
    const std::string level = std::to_string(soundVolumeLevel(soundsVolume_));
    std::map<std::string, std::string> files;
    for (const std::string& key : supportedSoundsKeys()) {
        const std::string path = folders_.sounds + "/" + key + "_" + level + ".wav";
        if (exists(path)) files.emplace(key, path);
    }
    audiofilesDictionary_ = std::move(files);
}

void KTAudioPlayer::shortClickAction() {
    audioPlayer_ = makeResourceSound(kClick);
    if (!audioPlayer_) return;
    audioPlayer_->setVolume(chronometerPlayerVolume());
    audioPlayer_->play(false);
}

void KTAudioPlayer::restoreClickAction() {
    if (audioPlayer_) audioPlayer_->setVolume(chronometerPlayerVolume());
    ignoreClick_ = false;
    if (needStartClick_) {
        needStartClick_ = false;
        play();
    }
}
