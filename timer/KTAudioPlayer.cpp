/*
 * Plays the ticking and the end sounds through an audio output, and keeps the end sounds installed
 * on disk. Construction unpacks the archive if the installed set is incomplete or damaged, then
 * maps each key to its file at the current loudness level. Ticking is either one looped recording
 * or a repeating timer that starts a new click each time. An end sound sets a flag that holds back
 * new ticking starts, and a delayed callback clears it and carries out a start asked for
 * meanwhile. Both kinds of scheduled work are tied to a shared token, so that they do not outlive
 * the player.
 */
#include "timer/KTAudioPlayer.h"

#include "platform/foundation/WavFile.h"
#include "platform/foundation/ZKLog.h"
#include "platform/foundation/ZipArchive.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Its presence alone proves nothing: the sounds count as installed only if the checksums listed in
// it still match.
constexpr const char* kManifestFile = ".installed";
// Five levels of each end sound.
const std::size_t kInstalledSounds = 5 * (KTAudioPlayer::supportedSoundsKeys().size() - 1);
constexpr const char* kArchive = "M4A.zip";
constexpr const char* kLoopedTicking = "clock-ticking-2.wav";
constexpr const char* kClick = "clock-ticking-2-short.wav";
constexpr const char* kBell = "kitchen_timer_bell_ring.wav";

bool exists(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing.
    return fs::exists(path, error);
}

// A private folder (mkdtemp, mode 0700) removed with its contents when this goes.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "trellune-sounds-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the pattern holds the real name
        // afterwards. On failure the path stays empty, which callers must check.
        if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder when it ends, while the other object still uses it.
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
        // Every dot gets the level, so "a.b.wav" would become "a_5.b_5.wav". The result must match
        // the names that updatePathsToSounds looks for.
        if (c == '.')
            name += "_" + std::to_string(level) + ".";
        else
            name += c;
    }
    return name;
}

// FNV-1a of the file's bytes: tells a sound cut short or damaged on disk from the one installed.
std::optional<std::uint64_t> checksum(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes still count: a file of 70000
    // bytes gives 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            hash = (hash ^ std::uint8_t(buffer[i])) * 1099511628211ull;
    // Reaching the end sets only the eof and fail bits; bad means a real read error, and a partial
    // hash must not pass for the file's.
    if (in.bad()) return std::nullopt;
    return hash;
}

// Each installed sound's name and checksum, one a line, written once every sound is in whole.
std::string manifestPath(const std::string& folder) {
    return folder + "/" + kManifestFile;
}

// Whether an earlier start installed every sound and each is still as it was installed.
bool soundsInstalled(const std::string& folder) {
    std::ifstream manifest(manifestPath(folder));
    std::size_t listed = 0;
    std::string name;
    std::uint64_t sum = 0;
    // The name is the rest of the line because sounds such as "Alarm clock_5.wav" contain spaces.
    // With no manifest the loop does not run and the count stays 0.
    while (manifest >> std::hex >> sum && manifest.get() == ' ' && std::getline(manifest, name)) {
        // A missing or unreadable file gives an empty optional, which never equals a number, so it
        // fails here too.
        if (checksum(fs::path(folder) / name) != sum) return false;
        ++listed;
    }
    // Catches a manifest that lists too few sounds: 26 keys with a sound at 5 levels make 130
    // lines.
    return listed == kInstalledSounds;
}

// Puts `source` in at `target` whole or not at all; a target with the same bytes is kept.
bool installWhole(const fs::path& source, const fs::path& target) {
    const auto wanted = checksum(source);
    if (!wanted) return false;
    if (checksum(target) == wanted) return true;
    std::error_code error;
    // The copy is made beside the target so that the rename stays within one file system and
    // replaces the target in one step.
    const fs::path partial = target.string() + ".partial";
    // copy_file refuses an existing destination by default, so a leftover from an interrupted run
    // would block each later attempt.
    fs::remove(partial, error);
    // The copy is read back, so a short or damaged one is never renamed over the target.
    const bool copied = fs::copy_file(source, partial, error) && checksum(partial) == wanted;
    if (copied) fs::rename(partial, target, error);
    if (copied && !error) return true;
    fs::remove(partial, error);
    return false;
}

// Lists every installed sound with its checksum; false when one cannot be read or written.
bool writeManifest(const std::string& folder, const std::vector<fs::path>& installed) {
    const std::string path = manifestPath(folder), partial = path + ".partial";
    bool written = true;
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(partial, std::ios::trunc);
        for (const fs::path& file : installed) {
            const auto sum = checksum(file);
            written = written && sum;
            if (sum) out << std::hex << *sum << ' ' << file.filename().string() << '\n';
        }
        // Stream errors stick, so this one check covers every line above, including data still
        // buffered until now.
        written = written && out.flush();
    }
    std::error_code error;
    if (written) fs::rename(partial, path, error);
    if (written && !error) return true;
    fs::remove(partial, error);
    return false;
}

} // namespace

KTAudioPlayer::KTAudioPlayer(AudioOutput& output, Scheduler& scheduler, Folders folders)
    : output_(output), scheduler_(scheduler), folders_(std::move(folders)) {
    setFrequency(1.0);
    setChronometerVolume(0.5);
    setSoundsVolume(1.0);
    // Must come before updatePathsToSounds, which maps only files that exist. The call made
    // through setSoundsVolume above may have run on an empty folder.
    copyNotificationsSoundsToSoundDirectoryIfNeed();
    updatePathsToSounds();
    alertAudioPlayer_ = makeResourceSound(kBell);
    if (!alertAudioPlayer_) ZKLog::log("ERROR::%s", ("cannot open the sound " + std::string(kBell)).c_str());
}

KTAudioPlayer::~KTAudioPlayer() {
    stop();
}

const std::vector<std::string>& KTAudioPlayer::supportedSoundsKeys() {
    // Settings refer to these by position and files by name, so reordering or renaming one changes
    // what a stored choice plays. Position 0 must stay "none", the fallback of keyForIndex.
    static const std::vector<std::string> keys = {
        "none",          "Alarm clock", "Bongos",       "Bottles", "Chimes",        "Circles",    "Complete",
        "Crystal",       "Double",      "Grig",         "Jungle",  "Magic",         "Mechanical", "Meow",
        "Old telephone", "Reminder",    "Ringing Bell", "Stroll",  "Train whistle", "Trill",      "Triple",
        "Trumpet",       "Victory",     "Waves",        "Whistle", "Win",           "Yeehaw"};
    return keys;
}

const std::string& KTAudioPlayer::keyForIndex(std::int64_t index) {
    const auto& keys = supportedSoundsKeys();
    // 125 becomes 25, "Win", the same as the older value 25. 127 becomes 27, past the last key,
    // and falls back to "none".
    if (index > 99) index -= 100;
    // Negative values name nothing either.
    if (index < 0 || index >= std::int64_t(keys.size())) index = 0;
    return keys[std::size_t(index)];
}

int KTAudioPlayer::soundVolumeLevel(double volume) {
    // Upper bounds belong to the lower level: 0.5 gives 5 and level 2, 0.75 gives 7.5 and level 4,
    // 1.0 gives 10 and level 5.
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
    // In click mode the timer counts as active even in the silence between two clicks.
    return (audioPlayer_ && audioPlayer_->isPlaying()) || (timer_ && !timer_->isCancelled());
}

void KTAudioPlayer::play() {
    // An end sound is on; the request is kept for restoreClickAction.
    if (ignoreClick_) {
        needStartClick_ = true;
        return;
    }
    if (frequency_ != 1.0) {
        // A second call while clicking must not start another timer.
        if (timer_) return;
        // A period of zero or less would click without pause.
        if (!(frequency_ > 0)) return;
        timer_ = scheduler_.repeat(frequency_, alive_, [this] { shortClickAction(); });
        // The first click sounds at once rather than being left to the timer.
        shortClickAction();
        return;
    }
    // Replacing the old sound makes a repeated call start the recording afresh, which synchronyze
    // relies on.
    audioPlayer_ = makeResourceSound(kLoopedTicking);
    if (!audioPlayer_) return;
    audioPlayer_->setVolume(chronometerPlayerVolume());
    audioPlayer_->play(true);
}

void KTAudioPlayer::stop() {
    if (timer_) timer_->cancel();
    // The handle must go as well, since play returns early while one is set.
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
    // Setting the same period again leaves the rhythm undisturbed. stop comes first because play
    // would otherwise see the old timer and do nothing.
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
    // "none" leaves here, before any muting or scheduling.
    if (!path) return;
    const double duration = WavFile::duration(*path).value_or(kUnknownSoundDuration);
    // Muted rather than stopped, so a looped recording runs on and restoreClickAction only has to
    // raise its volume.
    if (audioPlayer_ && audioPlayer_->isPlaying()) audioPlayer_->setVolume(0);
    ignoreClick_ = true;
    // The weak pointer is tested before the player is touched, because the player may be destroyed
    // before the delay is over.
    scheduler_.postDelayed(duration, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) restoreClickAction();
    });
    // Checked only after the mute is scheduled, so silent mode affects the ticking exactly as an
    // audible end sound does.
    if (silentMode_) return;
    // Held in a member so that the sound outlives this call; a later end sound replaces it.
    player_ = output_.makeSound(*path);
    if (!player_) return;
    // Loudness comes from which level's file was chosen, so the player itself stays at full
    // volume.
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

std::optional<std::string> KTAudioPlayer::audioFileUrlAtIndex(std::int64_t index) const {
    return soundPathForKey(keyForIndex(index));
}

bool KTAudioPlayer::hasSoundAtIndex(std::int64_t index) {
    return keyForIndex(index) != "none";
}

bool KTAudioPlayer::isSoundAtIndexVibro(std::int64_t index) {
    return keyForIndex(index) == "vibro";
}

void KTAudioPlayer::playCustomOSXAlert() {
    if (alertAudioPlayer_) alertAudioPlayer_->play(false);
}

std::unique_ptr<AudioOutput::Sound> KTAudioPlayer::makeResourceSound(const std::string& fileName) const {
    const std::string path = folders_.resources + "/" + fileName;
    // Callers must handle null, which also stands for a missing file.
    return exists(path) ? output_.makeSound(path) : nullptr;
}

void KTAudioPlayer::copyNotificationsSoundsToSoundDirectoryIfNeed() const {
    std::error_code error;
    // A failure here is not reported by itself; the sounds then cannot be installed and the error
    // at the end is logged.
    fs::create_directories(folders_.sounds, error);
    if (soundsInstalled(folders_.sounds)) return;

    const ScratchFolder scratch;
    if (scratch.path().empty()) return;
    const auto unpacked = ZipArchive::unpack(folders_.resources + "/" + kArchive, scratch.path());
    for (const std::string& entry : unpacked.refused)
        ZKLog::log("WARNING::%s", ("sound archive entry refused: " + entry).c_str());
    // An entry left out (no room to unpack it) leaves the install unfinished too.
    bool whole = unpacked.opened && unpacked.refused.empty();
    std::vector<fs::path> installed;
    for (int level = 1; level <= 5; ++level) {
        const fs::path levelFolder = fs::path(scratch.path()) / "M4A" / ("Level " + std::to_string(level));
        // A missing level folder yields an empty loop instead of an exception; the count check
        // below then notices the gap.
        for (const auto& file : fs::directory_iterator(levelFolder, error)) {
            if (!file.is_regular_file(error)) continue;
            installed.push_back(fs::path(folders_.sounds) /
                                installedName(file.path().filename().string(), level));
            // installWhole stands first so that it still runs after an earlier failure, and as
            // many sounds as possible get in.
            whole = installWhole(file.path(), installed.back()) && whole;
        }
    }
    // The manifest comes last and only for a complete set. After a failure the next start tries
    // again, and installWhole keeps the sounds that are already right.
    whole = whole && installed.size() == kInstalledSounds && writeManifest(folders_.sounds, installed);
    if (!whole) ZKLog::log("ERROR::%s", ("not every sound could be put in " + folders_.sounds).c_str());
}

void KTAudioPlayer::updatePathsToSounds() {
    const std::string level = std::to_string(soundVolumeLevel(soundsVolume_));
    std::map<std::string, std::string> files;
    for (const std::string& key : supportedSoundsKeys()) {
        // At level 5 the key "Win" gives "Win_5.wav". Keys without a file are left out, so looking
        // them up finds nothing.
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
    // Must be cleared before play is called, or play would only note the request again.
    ignoreClick_ = false;
    if (needStartClick_) {
        needStartClick_ = false;
        play();
    }
}
