/*
 * Drives the timer's ticking, its end sounds and the single-sound player against a fake output
 * that records the sounds made and a fake scheduler moved on by hand, so no test waits for real
 * time. Constructing a KTAudioPlayer also installs the sound files. The fixture does that once
 * into a folder its tests share, while the install tests use folders of their own so that they can
 * damage them. A settings value picks a key and the volume picks a level from 1 to 5; together
 * they name a file such as "Alarm clock_4.wav". An end sound mutes the ticking until the scheduler
 * reaches its end.
 */
#include "timer/KTAudioPlayer.h"
#include "timer/KTSingleAudioPlayer.h"

#include "platform/foundation/WavFile.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Must name a folder that holds sounds.json and M4A.zip, since the tests read both from it.
const std::string kGenerated = TRELLUNE_SOUNDS_DIR;

// The generated sounds installed once for the whole suite, as the application installs them.
class KTAudioPlayerTest : public ::testing::Test {
  protected:
    // Runs before any fixture object exists, so it brings its own scheduler and output. The
    // installer is discarded at once; its constructor has done the work and the files remain for
    // the tests.
    static void SetUpTestSuite() {
        // Has to come before the call of folders(), which dereferences this pointer.
        library_ = new TemporaryFolder;
        FakeScheduler scheduler;
        FakeAudioOutput output;
        KTAudioPlayer installer(output, scheduler, folders());
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    // Gives the source folder first and the install folder second. It is valid only between suite
    // set-up and tear-down, while library_ is set.
    static KTAudioPlayer::Folders folders() {
        return {kGenerated, KTAudioPlayer::soundsDirectoryPath(library_->path())};
    }

    // The player works on the fixture's own output and scheduler, which is how a test sees its
    // sounds and moves its time. A player local to a test is gone before those members are.
    std::unique_ptr<KTAudioPlayer> makePlayer() {
        return std::make_unique<KTAudioPlayer>(output, scheduler, folders());
    }
    // Counts the loop and the click recording together, dropped sounds included, so it shows
    // whether ticking was ever started in either mode.
    std::size_t tickingSounds() const {
        return output.soundsNamed("clock-ticking-2.wav").size() +
               output.soundsNamed("clock-ticking-2-short.wav").size();
    }

    // Static because the installed files outlive the single test; the two fakes below are new for
    // each test, so sounds and pending work do not carry over.
    static TemporaryFolder* library_;
    FakeScheduler scheduler;
    FakeAudioOutput output;
};
TemporaryFolder* KTAudioPlayerTest::library_ = nullptr;

TEST(KTAudioPlayerLevels, FollowTheVolumeInTenths) {
    // An upper bound belongs to the lower level: 0.9 gives 4 and 0.91 gives 5. A float widened to
    // double misses the bound slightly: 0.3f lies just above 0.3 and gives 2 where 0.3 gives 1,
    // and 0.7f lies just below 0.7 and gives 3. A volume that is not a number gives the loudest
    // level.
    const struct {
        double volume;
        int level;
    } cases[] = {{1.0, 5}, {0.9, 4}, {0.3, 1},  {double(0.3f), 2}, {double(0.7f), 3},
                 {0.5, 2}, {0.0, 1}, {0.91, 5}, {std::nan(""), 5}};
    for (const auto& c : cases)
        EXPECT_EQ(KTAudioPlayer::soundVolumeLevel(c.volume), c.level) << c.volume;
}

TEST(KTAudioPlayerKeys, SettingsValuesNameKeys) {
    // Two ranges name the same keys, 1 to 26 and 101 to 126, so 26 and 126 both give "Yeehaw". The
    // values next to a range, such as 27, 100 and 127, give "none".
    const struct {
        std::int64_t value;
        const char* key;
    } cases[] = {{101, "Alarm clock"}, {100, "none"},  {126, "Yeehaw"}, {127, "none"},
                 {5, "Circles"},       {26, "Yeehaw"}, {27, "none"},    {-3, "none"}};
    for (const auto& c : cases)
        EXPECT_EQ(KTAudioPlayer::keyForIndex(c.value), c.key) << c.value;
    EXPECT_EQ(KTAudioPlayer::supportedSoundsKeys().size(), 27u);
}

TEST_F(KTAudioPlayerTest, InstallsEveryKeyAtEveryLevelWithTheGeneratedLengths) {
    std::ifstream manifestFile(kGenerated + "/sounds.json");
    const auto manifest = nlohmann::json::parse(manifestFile);
    ASSERT_EQ(manifest["keys"].size(), 26u);
    const std::string sounds = folders().sounds;
    for (const auto& key : manifest["keys"]) {
        for (int level = 1; level <= 5; ++level) {
            const std::string path =
                sounds + "/" + key.get<std::string>() + "_" + std::to_string(level) + ".wav";
            const auto duration = WavFile::duration(path);
            // Stops the test here, because the next line dereferences the duration.
            ASSERT_TRUE(duration) << path;
            EXPECT_NEAR(*duration, manifest["durations"][key.get<std::string>()].get<double>(), 1e-9) << path;
        }
    }
    // The loop above proves that the expected files exist; counting the folder also catches a
    // surplus one. 26 keys at 5 levels make 130.
    std::size_t installed = 0;
    for (const auto& entry : fs::directory_iterator(sounds))
        installed += entry.path().extension() == ".wav";
    EXPECT_EQ(installed, 26u * 5);
    EXPECT_TRUE(fs::exists(sounds + "/.installed"));
}

// Reads the loudest 16-bit sample of a generated mono file (header of 44 bytes).
int peakSample(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(44);
    // A missing or empty file leaves the peak at 0, which fails the comparison with the level
    // below.
    int peak = 0;
    // Ends at the first incomplete read. Samples are widened to int, so -32768 counts as 32768,
    // which 16 bits could not hold.
    for (std::int16_t sample; file.read(reinterpret_cast<char*>(&sample), 2);)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

TEST_F(KTAudioPlayerTest, EachLevelIsLouderThanTheOneBelow) {
    // The first and the last key of the settings range stand for the rest.
    for (const std::string key : {"Alarm clock", "Yeehaw"}) {
        // Starting from 0 means that level 1 must be audible too.
        int previous = 0;
        for (int level = 1; level <= 5; ++level) {
            const int peak = peakSample(folders().sounds + "/" + key + "_" + std::to_string(level) + ".wav");
            EXPECT_GT(peak, previous) << key << " level " << level;
            previous = peak;
        }
    }
}

TEST_F(KTAudioPlayerTest, EndSoundsPlayAtFullVolumeFromTheLevelsFile) {
    auto player = makePlayer();
    // The volume 0.9 selects the level 4 file; the output itself stays at 1.0, so the setting is
    // not applied twice.
    player->setSoundsVolume(0.9);
    player->playSoundAtIndex(101);
    ASSERT_EQ(output.sounds().size(), 2u); // the bell, then the end sound
    EXPECT_EQ(fs::path(output.sounds().back()->path).filename(), "Alarm clock_4.wav");
    EXPECT_EQ(output.sounds().back()->volume, 1.0);
    EXPECT_FALSE(output.sounds().back()->loops);
    EXPECT_EQ(player->audioFileNameAtIndex(101), "Alarm clock_4.wav");
    EXPECT_EQ(player->audioFileNameAtIndex(100), "none");

    player->playSoundAtIndex(5);
    EXPECT_EQ(fs::path(output.sounds().back()->path).filename(), "Circles_4.wav");
}

TEST_F(KTAudioPlayerTest, NoneNeitherPlaysNorMutesTheTicking) {
    auto player = makePlayer();
    player->play();
    const auto ticking = output.sounds().back();
    // Each of these values resolves to "none". The ticking must remain the sound made last and
    // keep its volume, where a real end sound would set it to 0.
    for (std::int64_t value : {100, 127, -1})
        player->playSoundAtIndex(value);
    EXPECT_EQ(output.sounds().back(), ticking);
    EXPECT_EQ(ticking->volume, 0.25);
    player->play();
    EXPECT_EQ(output.soundsNamed("clock-ticking-2.wav").size(), 2u); // not deferred
}

TEST_F(KTAudioPlayerTest, TickingAskedForDuringAnEndSoundStartsOnceAfterIt) {
    auto player = makePlayer();
    // The ticking does not take this value as it stands: 0.8 reaches the output as 0.4.
    player->setChronometerVolume(0.8);
    player->play();
    const auto looped = output.sounds().back();
    EXPECT_TRUE(looped->loops);
    EXPECT_EQ(looped->volume, 0.4);

    player->playSoundAtIndex(125);
    EXPECT_EQ(looped->volume, 0.0);
    // Value 125 is "Win", and level 5 applies because this test leaves the sounds volume alone, so
    // this is the length of the very file being played.
    const double duration = *WavFile::duration(folders().sounds + "/Win_5.wav");
    // Both requests fall within the end sound and are put off; together they lead to one start.
    player->play();
    player->play();
    EXPECT_EQ(output.soundsNamed("clock-ticking-2.wav").size(), 1u);

    // The two steps stop 0.01 s before the end and 0.01 s after it, which pins the start to the
    // end of the sound.
    scheduler.advance(duration - 0.01);
    EXPECT_EQ(output.soundsNamed("clock-ticking-2.wav").size(), 1u);
    scheduler.advance(0.02);
    const auto restarted = output.soundsNamed("clock-ticking-2.wav");
    // The muted loop and one new one. The muted loop is dropped, not raised again, because play
    // was asked for meanwhile.
    ASSERT_EQ(restarted.size(), 2u);
    EXPECT_TRUE(restarted.back()->playing && restarted.back()->loops);
    EXPECT_EQ(restarted.back()->volume, 0.4);
    EXPECT_TRUE(looped->dropped);
}

// After a wake the sound server may have let the loop fall silent while the player still reports it
// playing; play left such a loop alone, so the ticking stayed silent while the timer ran.
TEST_F(KTAudioPlayerTest, PlayStartsTheLoopOverEvenWhenItReportsPlaying) {
    auto player = makePlayer();
    player->play();
    const auto stale = output.sounds().back();
    // The case depends on this: the old loop has to report that it is playing when play is called
    // again.
    ASSERT_TRUE(stale->playing);
    player->play();
    const auto ticking = output.soundsNamed("clock-ticking-2.wav");
    ASSERT_EQ(ticking.size(), 2u);
    EXPECT_TRUE(stale->dropped);
    EXPECT_TRUE(ticking.back()->playing && ticking.back()->loops);
    EXPECT_EQ(ticking.back()->volume, 0.25);
}

TEST_F(KTAudioPlayerTest, AnEndSoundInSilentModeStillMutes) {
    auto player = makePlayer();
    player->play();
    const auto looped = output.sounds().back();
    player->setSilentMode(true);
    // Silent mode keeps the end sound from being made, but the mute and its timed end still run.
    player->playSoundAtIndex(101);
    EXPECT_EQ(output.sounds().back(), looped);
    EXPECT_EQ(looped->volume, 0.0);
    // Well past the end of the sound. The same loop gets its volume back, as no play was asked for
    // in between.
    scheduler.advance(10);
    EXPECT_EQ(looped->volume, 0.25);
}

TEST_F(KTAudioPlayerTest, ClickModeKeepsOneTimer) {
    auto player = makePlayer();
    // A period other than 1 means single clicks from the short recording instead of a loop.
    // Setting it starts nothing by itself.
    player->setFrequency(2);
    EXPECT_FALSE(player->isChronometrActive());
    EXPECT_EQ(tickingSounds(), 0u);
    player->play();
    // The second call must not add a timer, which would bring its own clicks on top of the four
    // expected below.
    player->play();
    EXPECT_TRUE(player->isChronometrActive());
    scheduler.advance(6);
    const auto clicks = output.soundsNamed("clock-ticking-2-short.wav");
    EXPECT_EQ(clicks.size(), 4u); // at 0, 2, 4 and 6 s
    EXPECT_EQ(clicks.back()->volume, 0.25);
    player->stop();
    EXPECT_FALSE(player->isChronometrActive());
    // Three more clicks would fall due in this time if stop left the timer running.
    scheduler.advance(6);
    EXPECT_EQ(output.soundsNamed("clock-ticking-2-short.wav").size(), 4u);
}

TEST_F(KTAudioPlayerTest, ANewPeriodRestartsRunningTickingInItsMode) {
    auto player = makePlayer();
    player->play();
    const auto looped = output.sounds().back();
    player->setFrequency(1);
    EXPECT_EQ(tickingSounds(), 1u); // the same period restarts nothing

    // Leaving period 1 drops the loop and clicks at once; the next click follows after 3 s.
    player->setFrequency(3);
    EXPECT_TRUE(looped->dropped);
    EXPECT_EQ(output.soundsNamed("clock-ticking-2-short.wav").size(), 1u);
    scheduler.advance(3);
    EXPECT_EQ(output.soundsNamed("clock-ticking-2-short.wav").size(), 2u);

    player->setFrequency(1);
    // Long enough for a third click, so the unchanged count shows that the click timer ended when
    // the loop came back.
    scheduler.advance(3);
    EXPECT_EQ(output.soundsNamed("clock-ticking-2-short.wav").size(), 2u);
    EXPECT_TRUE(output.sounds().back()->loops);
}

TEST_F(KTAudioPlayerTest, ANewPeriodWhileSilentStartsNothing) {
    auto player = makePlayer();
    player->setFrequency(2);
    player->setFrequency(1);
    // Time has to pass here, or a click timer started by mistake would go unnoticed.
    scheduler.advance(5);
    EXPECT_EQ(tickingSounds(), 0u);
}

TEST_F(KTAudioPlayerTest, AMutedTickingOutlivingItsPlayerRunsNothing) {
    auto player = makePlayer();
    player->setFrequency(2);
    player->play();
    // At this point both the click timer and the end of the mute depend on the scheduler.
    player->playSoundAtIndex(101);
    player.reset();
    // Work left behind by the destroyed player would run now and reach into it; the queue must end
    // up empty.
    scheduler.advance(10);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(KTAudioPlayerTest, SettingsValuesAnswerWhetherTheyHaveASoundAndWhere) {
    auto player = makePlayer();
    // Volume 1.0 fixes the level at 5, which the file names in the table rely on.
    player->setSoundsVolume(1.0);
    const struct {
        std::int64_t value;
        bool hasSound;
        const char* file;
    } cases[] = {{101, true, "Alarm clock_5.wav"}, {5, true, "Circles_5.wav"}, {100, false, nullptr},
                 {127, false, nullptr},                {-1, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KTAudioPlayer::hasSoundAtIndex(c.value), c.hasSound);
        EXPECT_FALSE(KTAudioPlayer::isSoundAtIndexVibro(c.value));
        const auto file = player->audioFileUrlAtIndex(c.value);
        // A value without a sound has no path at all; both sides are turned into an empty string
        // for the comparison.
        EXPECT_EQ(file ? fs::path(*file).filename().string() : std::string(), c.file ? c.file : "");
    }
    const std::size_t made = output.sounds().size();
    player->playSettingSoundAtIndex(101, true);
    player->playSettingSoundForKey("Win");
    player->complete();
    // Gives a sound that was put off time to appear before the count is compared.
    scheduler.advance(10);
    EXPECT_EQ(output.sounds().size(), made) << "the settings' play operations play nothing";
}

TEST_F(KTAudioPlayerTest, ASingleSoundPlaysOnceThenCompletesOnce) {
    const std::string win = folders().sounds + "/Win_3.wav";
    const double length = *WavFile::duration(win);
    int completions = 0;
    auto single = KTSingleAudioPlayer::playSoundWithUrl(output, scheduler, win, [&] { ++completions; });
    ASSERT_EQ(output.sounds().size(), 1u);
    EXPECT_EQ(output.sounds()[0]->playCount, 1);
    EXPECT_FALSE(output.sounds()[0]->loops);
    EXPECT_EQ(output.sounds()[0]->volume, 1.0);
    // Stops short of the end, then goes on to 1.9 times the length, so a completion that is early
    // or repeated would show.
    scheduler.advance(length * 0.9);
    EXPECT_EQ(completions, 0);
    scheduler.advance(length);
    EXPECT_EQ(completions, 1);

    // A file that cannot play completes at once; a player gone first never completes.
    output.failPath("/no/such.wav");
    // The returned player has to be kept, since destroying it would cancel its completion, as the
    // next case shows.
    auto failed = KTSingleAudioPlayer::playSoundWithUrl(output, scheduler, "/no/such.wav", [&] { ++completions; });
    // Runs what is due without moving the time, so the completion cannot be owed to a sound's
    // length.
    scheduler.runPending();
    EXPECT_EQ(completions, 2);
    auto dropped = KTSingleAudioPlayer::playSoundWithUrl(output, scheduler, win, [&] { ++completions; });
    dropped.reset();
    EXPECT_TRUE(output.sounds().back()->dropped);
    scheduler.advance(length * 2);
    EXPECT_EQ(completions, 2);
}

TEST_F(KTAudioPlayerTest, SettingsValuesAtTheEndsOfTheirRangeNameNoSound) {
    auto player = makePlayer();
    // The two extremes reach arithmetic that could overflow: the smallest value minus 100 does not
    // fit in 64 bits. The others lie just outside or far from the ranges 1 to 26 and 101 to 126,
    // and -101 mirrors a valid value.
    for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                               std::int64_t(99), std::int64_t(199), std::int64_t(-101)}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(KTAudioPlayer::hasSoundAtIndex(value));
        EXPECT_FALSE(KTAudioPlayer::isSoundAtIndexVibro(value));
        EXPECT_FALSE(player->audioFileUrlAtIndex(value).has_value());
    }
}

TEST_F(KTAudioPlayerTest, ASinglePlayerItsOwnCompletionDestroysEndsCleanly) {
    const std::string win = folders().sounds + "/Win_3.wav";
    // Declared before the call so that the completion can capture it by reference and reset it.
    std::unique_ptr<KTSingleAudioPlayer> single;
    int completions = 0;
    single = KTSingleAudioPlayer::playSoundWithUrl(output, scheduler, win, [&] {
        ++completions;
        // Destroys the player while its own completion is still running, so the player may not
        // touch its members after the callback returns.
        single.reset();
    });
    scheduler.advance(*WavFile::duration(win) + 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(single, nullptr);
    EXPECT_TRUE(output.sounds().back()->dropped);
    scheduler.advance(10);
    EXPECT_EQ(completions, 1);
}

TEST(KTAudioPlayerInstall, AWholeInstallIsNotUnpackedAgain) {
    TemporaryFolder temporary, library, resources;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path());
    // A private copy, because the archive is deleted below and the generated folder serves other
    // tests.
    fs::copy_file(kGenerated + "/M4A.zip", resources.path() + "/M4A.zip");
    const std::string sounds = KTAudioPlayer::soundsDirectoryPath(library.path());
    FakeScheduler scheduler;
    FakeAudioOutput output;
    { KTAudioPlayer first(output, scheduler, {resources.path(), sounds}); }
    // Without the archive an unpack would fail and log.
    fs::remove(resources.path() + "/M4A.zip");
    LogCapture log;
    KTAudioPlayer player(output, scheduler, {resources.path(), sounds});
    EXPECT_EQ(player.audioFileNameAtIndex(125), "Win_5.wav");
    // This text has to match the player's own message about an incomplete install, or the loop
    // checks nothing.
    for (const auto& line : log.lines)
        EXPECT_EQ(line.find("not every sound"), std::string::npos) << line;
}

TEST(KTAudioPlayerInstall, LeavesNoUnpackedFilesBehindAndLogsAMissingBell) {
    TemporaryFolder temporary, library, resources;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path());
    // Only the archive is supplied, so the end sounds install while the bell and the ticking
    // recordings are absent.
    fs::copy_file(kGenerated + "/M4A.zip", resources.path() + "/M4A.zip");
    FakeScheduler scheduler;
    FakeAudioOutput output;
    LogCapture log;
    KTAudioPlayer player(output, scheduler, {resources.path(), library.path() + "/Sounds_notif"});
    EXPECT_EQ(player.audioFileNameAtIndex(126), "Yeehaw_5.wav");
    // TMPDIR points to this folder, so files left over from unpacking would be found here.
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    ASSERT_EQ(log.lines.size(), 1u);
    // A result of 0 from rfind with start 0 means that the line begins with this text.
    EXPECT_EQ(log.lines[0].rfind("ERROR::", 0), 0u);
    // Without its recording the ticking stays silent.
    player.play();
    EXPECT_TRUE(output.sounds().empty());
}

// Regression: on a full disk the copies were cut short, kept for good as existing files, and the
// marker could go in before them, so later starts never mended the install.
TEST(KTAudioPlayerInstall, AnInstallCutShortIsMadeWholeByTheNextStart) {
    TemporaryFolder temporary, library, resources;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path());
    fs::copy_file(kGenerated + "/M4A.zip", resources.path() + "/M4A.zip");
    const std::string sounds = library.path() + "/Sounds_notif";
    FakeScheduler scheduler;
    FakeAudioOutput output;
    // The constructor installs, so building a player and letting it go is one application start.
    auto start = [&] { KTAudioPlayer player(output, scheduler, {resources.path(), sounds}); };
    // Maps file name to size and skips names that begin with a dot, so the marker does not count
    // as a sound.
    auto sizes = [&] {
        std::map<std::string, std::uintmax_t> files;
        for (const auto& file : fs::directory_iterator(sounds))
            if (file.path().filename().string()[0] != '.') files[file.path().filename()] = file.file_size();
        return files;
    };
    {
        // Writes past 30,000 bytes fail, as on a full disk: some sounds fit, most do not.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
        // process.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered; the hard one stays, so the process may raise the limit
        // again afterwards.
        small.rlim_cur = 30000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        start();
        ::setrlimit(RLIMIT_FSIZE, &old);
        // The handler comes back after the limit, so the default action cannot meet the small
        // limit. Both are restored before the first check.
        std::signal(SIGXFSZ, oldHandler);
    }
    const auto cut = sizes();
    EXPECT_FALSE(cut.empty());
    // 130 is the full set, 26 keys at 5 levels.
    EXPECT_LT(cut.size(), 130u);
    // Without the marker the next start can tell that the install is incomplete.
    EXPECT_FALSE(fs::exists(sounds + "/.installed"));
    // What is there must be finished files: none empty and none under a temporary name.
    for (const auto& [name, size] : cut) {
        EXPECT_GT(size, 0u) << name;
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
    }

    start();
    const auto whole = sizes();
    EXPECT_EQ(whole.size(), 130u);
    ASSERT_TRUE(whole.contains("Win_5.wav"));
    // A sound emptied, cut short, overwritten or removed after the install is put back too.
    const std::string bytes = readBytes(sounds + "/Trill_2.wav");
    // The marker from the whole install is still in place during this damage, so the next start
    // has to look at the files themselves.
    fs::resize_file(sounds + "/Yeehaw_3.wav", 0);
    fs::resize_file(sounds + "/Win_5.wav", fs::file_size(sounds + "/Win_5.wav") / 2);
    // Zeros of the same length leave the size as it was, so only the contents give this damage
    // away; that is why the bytes are compared at the end as well as the sizes.
    writeBytes(sounds + "/Trill_2.wav", std::string(bytes.size(), '\0'));
    fs::remove(sounds + "/Bongos_1.wav");
    start();
    EXPECT_EQ(sizes(), whole);
    EXPECT_EQ(readBytes(sounds + "/Trill_2.wav"), bytes);
}

} // namespace
