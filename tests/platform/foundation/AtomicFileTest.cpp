/*
 * Tests that AtomicFile replaces a file whole or leaves the old one, and which leftover
 * temporaries a later write removes. Failures come in two ways: a chosen step is made to fail
 * through a static setting, or a forked child writes and is killed with SIGKILL. The child reports
 * through a pipe, so the parent knows how far the write has come before it kills. Most tests then
 * compare the target's bytes and the names in its folder, where an extra name is a temporary that
 * stayed behind.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A writer in a child process of its own, which the test can kill at any moment.
class ChildWriter {
  public:
    using Report = std::function<void(long)>;

    // Runs `work` in the child; it tells its progress through the report, one number at a time.
    explicit ChildWriter(const std::function<void(const Report&)>& work) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            // Runs in the child alone, which leaves through _exit and so never returns into the
            // test. That skips destructors and the flushing of output buffers copied from the
            // parent. A report is a few bytes, which a pipe takes in one piece, so the parent does
            // not see half a number.
            work([fd = fds[1]](long n) {
                if (::write(fd, &n, sizeof n) != sizeof n) ::_exit(1);
            });
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent has closed its own copy of the write end. Otherwise read would not meet the
        // end of the pipe after the child's death, and nextReport() would block instead of giving
        // -1.
        reports_ = fds[0];
    }
    ~ChildWriter() {
        kill();
        ::close(reports_);
    }

    // The next number the child told; -1 once it has ended.
    long nextReport() {
        // Blocks until the child reports or ends. Reports written before a kill stay in the pipe
        // and can still be read.
        long n = -1;
        return ::read(reports_, &n, sizeof n) == sizeof n ? n : -1;
    }
    void kill() {
        // The guard matters: kill(-1, SIGKILL) would signal every process the user may signal. It
        // also lets the destructor call this again after a test already has.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int reports_ = -1;
};

// A writer that tells 1 once it is halfway through a write of `path`, and stays there until killed.
std::function<void(const ChildWriter::Report&)> stopsHalfway(const std::string& path) {
    return [path](const ChildWriter::Report& report) {
        AtomicFile file(path);
        // Both calls return an error when they fail, so a true value here means failure.
        if (file.open() || file.append("half of a value")) ::_exit(1);
        // Reported after the append, so the parent can count on the temporary being there. The
        // child then sleeps with the file object alive; SIGKILL runs no destructor, so nothing
        // removes the temporary.
        report(1);
        ::pause();
    };
}

// A value whose bytes tell whether it was stored whole, written in pieces.
constexpr int kPieces = 16;
// Sixteen pieces of 16 KiB make a value of 256 KiB, long enough for kills to land between pieces.
constexpr std::size_t kPieceBytes = 16 * 1024;

std::string numberedContents(long n) {
    std::string contents = std::to_string(n) + "\n";
    // The number and a line break come first, and one letter chosen by the number fills the rest.
    // For 27 that is "27", a line break and then "b" (27 % 26 = 1) up to 262144 bytes, so a cut or
    // mixed value differs from the expected text.
    contents.resize(kPieces * kPieceBytes, char('a' + n % 26));
    return contents;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    // The failing step is static and would carry over into the next test, also when an assertion
    // ends this one early.
    void TearDown() override { AtomicFile::failStepForTesting(std::nullopt); }

    std::vector<std::string> folderEntries() const { return entriesOf(home.path()); }

    static std::vector<std::string> entriesOf(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is read in no particular order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Has to stay above the path, which is built from it during initialisation.
    TemporaryHome home;
    const std::string path = home.path() + "/file.plist";
    // The length is given because the text holds a zero byte, where a plain C string would end: 12
    // + 1 + 11 = 24.
    const std::string oldBytes = std::string("old contents\0with a zero", 24);
};

} // namespace

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNothingElse) {
    writeBytes(path, oldBytes);
    EXPECT_EQ(AtomicFile::write(path, "new contents"), std::nullopt);
    EXPECT_EQ(readBytes(path), "new contents");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
}

TEST_F(AtomicFileTest, FailingStepIsReportedAndLeavesTheOldFileByteEqual) {
    using Step = AtomicFile::Step;
    for (Step step : {Step::Open, Step::Write, Step::Sync, Step::Rename}) {
        SCOPED_TRACE(int(step));
        writeBytes(path, oldBytes);
        AtomicFile::failStepForTesting(step);
        std::optional<ZKError> error = AtomicFile::write(path, "new contents");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "File");
        EXPECT_EQ(error->code, EIO);
        EXPECT_NE(error->message.find(path), std::string::npos) << error->message;
        EXPECT_EQ(readBytes(path), oldBytes);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
    }
}

// The check sees the file the write displaces; a refusal leaves that file (or its absence) as it was.
TEST_F(AtomicFileTest, AConditionalWriteReplacesOnlyTheFileItsCheckAccepts) {
    struct Case {
        const char* name;
        bool exists;
        bool accept;
    };
    for (const Case& c : {Case{"replaced", true, true}, Case{"kept", true, false},
                          Case{"created", false, true}, Case{"not created", false, false}}) {
        SCOPED_TRACE(c.name);
        // The case before may have left a file, and each case needs its own starting state.
        std::filesystem::remove(path);
        struct stat before {};
        if (c.exists) {
            writeBytes(path, oldBytes);
            ASSERT_EQ(::stat(path.c_str(), &before), 0);
        }
        // Stays empty when the check is handed a null pointer, which is how it learns that there
        // is no file to replace.
        std::optional<ino_t> seen;
        struct stat written {};
        const auto error = AtomicFile::write(
            path, "new contents",
            [&](const struct stat* replaced) {
                if (replaced) seen = replaced->st_ino;
                return c.accept;
            },
            &written);
        // The inode shows that the check was given the very file that stood at the path.
        EXPECT_EQ(seen, c.exists ? std::optional<ino_t>(before.st_ino) : std::nullopt);
        if (c.accept) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(readBytes(path), "new contents");
            struct stat now {};
            ASSERT_EQ(::stat(path.c_str(), &now), 0);
            // The stat handed back must describe the file now at the path, so inode and
            // modification time are both compared.
            EXPECT_EQ(written.st_ino, now.st_ino);
            EXPECT_EQ(written.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, ESTALE);
            EXPECT_EQ(std::filesystem::exists(path), c.exists);
            if (c.exists) {
                EXPECT_EQ(readBytes(path), oldBytes);
            }
        }
        EXPECT_EQ(folderEntries(),
                  c.exists || c.accept ? std::vector<std::string>{"file.plist"} : std::vector<std::string>{});
    }
}

TEST_F(AtomicFileTest, FailedFolderFlushIsReportedWithTheNewFileInPlace) {
    writeBytes(path, oldBytes);
    // This step comes after the rename. An error from it therefore does not mean that the old file
    // is still there, unlike with the four steps tested above.
    AtomicFile::failStepForTesting(AtomicFile::Step::SyncFolder);
    EXPECT_TRUE(AtomicFile::write(path, "new contents"));
    EXPECT_EQ(readBytes(path), "new contents");
}

TEST_F(AtomicFileTest, WritersKilledMidWriteLeaveTheLastWholeValueAndTheNextWriteTidiesUp) {
    // The child tells each piece it wrote and each value it stored, so that a kill after a random
    // number of reports lands anywhere in a write: before, inside or after it.
    constexpr long kStored = kPieces;
    // The fixed seed gives the same report counts on every run; where exactly each kill lands
    // still depends on timing.
    std::mt19937 random(20261214);
    long lastStored = -1;
    int killsThatLeftATemporary = 0;
    for (int round = 0; round < 20; ++round) {
        ChildWriter child([&](const ChildWriter::Report& report) {
            // Each round starts a million higher, so numbers keep growing from one child to the
            // next and can be compared at the end. A report is the number times 100 plus the
            // piece: piece 3 of value 2000001 is 200000103, and the same value once stored is
            // 200000116.
            for (long n = round * 1'000'000L;; ++n) {
                const std::string contents = numberedContents(n);
                AtomicFile file(path);
                if (file.open()) ::_exit(1);
                for (int piece = 0; piece < kPieces; ++piece) {
                    if (file.append(std::string_view(contents).substr(piece * kPieceBytes, kPieceBytes)))
                        ::_exit(1);
                    report(n * 100 + piece);
                }
                if (file.commit()) ::_exit(1);
                report(n * 100 + kStored);
            }
        });
        // Reads 1 to 48 reports. One value takes 17 of them, 16 pieces and the stored mark, so the
        // kill comes somewhere within the first three values or, as the child runs ahead, a little
        // later.
        for (int reports = 1 + int(random() % (3 * kPieces)); reports > 0; --reports) {
            long progress = child.nextReport();
            ASSERT_GE(progress, 0) << "the writer failed";
            // 200000116 % 100 is 16, the stored mark, and dividing by 100 gives back 2000001.
            if (progress % 100 == kStored) lastStored = progress / 100;
        }
        child.kill();
        // More than one name means that a temporary lies beside the stored file.
        killsThatLeftATemporary += folderEntries().size() > 1;
    }
    EXPECT_GT(killsThatLeftATemporary, 0) << "the kills must land inside writes";
    std::string stored = readBytes(path);
    long number = std::stol(stored);
    // At least, not equal: the child may have stored further values whose reports were not read
    // before the kill.
    EXPECT_GE(number, lastStored);
    EXPECT_EQ(stored, numberedContents(number)) << "a whole value";

    ASSERT_EQ(AtomicFile::write(path, "the last value"), std::nullopt);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
    EXPECT_EQ(readBytes(path), "the last value");
}

TEST_F(AtomicFileTest, ARunningWritersTemporaryIsLeftAlone) {
    ChildWriter child(stopsHalfway(path));
    ASSERT_EQ(child.nextReport(), 1);

    ASSERT_EQ(AtomicFile::write(path, "mine"), std::nullopt);
    EXPECT_EQ(folderEntries().size(), 2u) << "the running writer's temporary stays";
    EXPECT_EQ(readBytes(path), "mine");

    // This also waits for the child to end, so by the next write no process holds the temporary
    // any more.
    child.kill();
    ASSERT_EQ(AtomicFile::write(path, "mine again"), std::nullopt);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
}

// Exporting "Trellune.csv" deleted the user's ".Trellune.csv.2024.backup" beside it: any sibling
// named ".<target>.<number>.<six characters>" whose number was no running process counted as a
// writer's leftover, in any folder.
TEST_F(AtomicFileTest, OnlyOurMarkedLeftoversInOurOwnFoldersAreTidied) {
    TemporaryFolder chosen; // as picked in a save panel, outside our folders
    for (const std::string& folder : {home.path(), chosen.path()}) {
        SCOPED_TRACE(folder);
        const std::string target = folder + "/Trellune.csv";
        writeBytes(folder + "/.Trellune.csv.2024.backup", "the user's");
        ChildWriter child(stopsHalfway(target));
        ASSERT_EQ(child.nextReport(), 1);
        child.kill();

        ASSERT_EQ(AtomicFile::write(target, "rows"), std::nullopt);
        EXPECT_EQ(readBytes(folder + "/.Trellune.csv.2024.backup"), "the user's");
        // In our folder the backup and the new file remain, which makes 2. In the chosen folder
        // the killed writer's temporary stays as well, which makes 3.
        EXPECT_EQ(entriesOf(folder).size(), folder == home.path() ? 2u : 3u)
            << "the killed writer's temporary goes from our folder only";
    }
}

// A leftover was judged by the pid in its name alone: one whose pid ran again (a sandbox starts
// the app under the same pid every time) stayed for good. Only a live writer's lock keeps one now.
TEST_F(AtomicFileTest, ALeftoverGoesWhateverItsPidUnlessAWriterHoldsIt) {
    const std::string prefix = ".file.plist.trellune-writing.";
    // Our own process id is certainly running, so this leftover would stay if the id in the name
    // decided.
    const std::string underOurPid = prefix + std::to_string(::getpid()) + ".abcdef";
    const std::string held = prefix + "1.ghijkl";
    writeBytes(home.path() + "/" + underOurPid, "a crashed write");
    writeBytes(home.path() + "/" + held, "a write going on");
    const int writer = ::open((home.path() + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The lock belongs to this opening of the file, so a second opening conflicts with it even
    // within one process. That lets the test play the other writer itself.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    ASSERT_EQ(AtomicFile::write(path, "new contents"), std::nullopt);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{held, "file.plist"}));

    ::close(writer);
    // Closing the descriptor released the lock, so the same temporary now counts as a leftover.
    ASSERT_EQ(AtomicFile::write(path, "newer contents"), std::nullopt);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
    EXPECT_EQ(readBytes(path), "newer contents");
}

TEST_F(AtomicFileTest, MissingFolderIsReported) {
    const std::string missing = home.path() + "/no-such-folder/file.plist";
    std::optional<ZKError> error = AtomicFile::write(missing, "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_NE(error->message.find(missing), std::string::npos) << error->message;
}

// A working copy that was a symbolic link became a plain file on the first save.
TEST_F(AtomicFileTest, ALinkStaysALinkAndItsFinalTargetIsReplaced) {
    namespace fs = std::filesystem;
    const std::string data = home.path() + "/data";
    fs::create_directory(data);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link path, what it names
        std::string target;                                     // the file written
    };
    // A relative link is read from the folder it lies in: "data/b.plist" from the home folder, and
    // "c.plist" from the data folder, where "hop" is.
    const std::vector<Case> cases{
        {"Absolute", {{path, data + "/a.plist"}}, data + "/a.plist"},
        {"Relative", {{path, "data/b.plist"}}, data + "/b.plist"},
        {"Chain", {{path, data + "/hop"}, {data + "/hop", "c.plist"}}, data + "/c.plist"},
        {"Dangling", {{path, data + "/new.plist"}}, data + "/new.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, named] : c.links) {
            // The case before left its link at the same path, and creating a link over an existing
            // one fails.
            fs::remove(link);
            fs::create_symlink(named, link);
        }
        // The dangling case keeps its target missing, so the write has to create the file that the
        // link names.
        if (std::string(c.name) != "Dangling") writeBytes(c.target, oldBytes);
        ASSERT_EQ(AtomicFile::write(path, "new contents"), std::nullopt);
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(readBytes(c.target), "new contents");
        for (const auto& [link, named] : c.links)
            EXPECT_EQ(fs::read_symlink(link).string(), named);
    }
}

TEST_F(AtomicFileTest, ALinkLoopIsReportedWithItsPath) {
    std::filesystem::create_symlink("loop-b", home.path() + "/loop-a");
    std::filesystem::create_symlink("loop-a", home.path() + "/loop-b");
    std::optional<ZKError> error = AtomicFile::write(home.path() + "/loop-a", "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ELOOP);
    EXPECT_NE(error->message.find(home.path() + "/loop-a"), std::string::npos) << error->message;
}

TEST_F(AtomicFileTest, PropertyListWriteThatFailsKeepsTheOldList) {
    ASSERT_EQ(PropertyList::writeBinaryFile(path, Value::Dictionary{{"version", 1}}), std::nullopt);
    const std::string before = readBytes(path);

    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    EXPECT_TRUE(PropertyList::writeBinaryFile(path, Value::Dictionary{{"version", 2}}));
    // Cleared first, so that the next failure comes from the value itself: the byte 0xFF cannot
    // occur in UTF-8.
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_TRUE(PropertyList::writeBinaryFile(path, Value::Dictionary{{"not UTF-8", std::string("\xFF")}}));

    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
}

// Names of 249-255 bytes could not be written: the temporary name added seven and passed 255.
TEST(AtomicFileNames, NamesUpToTheLimitAreWritten) {
    TemporaryFolder folder;
    // With seven characters added, 248 comes to exactly 255 and 249 to 256, one too many; 255
    // leaves no room for an addition at all.
    for (const std::size_t length : {std::size_t(248), std::size_t(249), std::size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string path = folder.path() + "/" + std::string(length, 'n');
        EXPECT_EQ(AtomicFile::write(path, "bytes"), std::nullopt);
        EXPECT_EQ(readBytes(path), "bytes");
    }
}
