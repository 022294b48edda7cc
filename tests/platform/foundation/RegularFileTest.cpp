#include "platform/foundation/RegularFile.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A terminal given as a file (a link to a tty) was opened as a session leader opens a terminal:
// it became the controlling terminal of a process that had none.
TEST(RegularFile, ATerminalIsRefusedWithoutBecomingTheControllingOne) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char terminal[128] = {};
    ASSERT_EQ(ptsname_r(master, terminal, sizeof terminal), 0);
    const std::string path = terminal;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new session, so without a controlling terminal: the open alone would give it one.
        if (setsid() < 0) _exit(2);
        RegularFile file(path);
        if (file.error() != RegularFile::kNotRegular) _exit(3);
        _exit(open("/dev/tty", O_RDONLY | O_NOCTTY) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A FIFO was opened before its kind was known, and a regular file's descriptor was made blocking
// again, so a file whose reads can wait held its reader. Only regular files are opened now, and
// their descriptors stay non-blocking.
TEST(RegularFile, OnlyARegularFileIsOpenedAndItsReadsNeverWait) {
    TemporaryFolder folder;
    const std::string regular = folder.path() + "/values.plist";
    const std::string fifo = folder.path() + "/pipe";
    writeBytes(regular, "stored bytes");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, folder.path() + "/link-to-pipe");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {regular, 0},
        {fifo, RegularFile::kNotRegular},
        {folder.path() + "/link-to-pipe", RegularFile::kNotRegular},
        {"/dev/null", RegularFile::kNotRegular},
        {folder.path(), EISDIR},
        {folder.path() + "/missing", ENOENT},
    };
    // The kernel reports each open in the folder as it happens.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, folder.path().c_str(), IN_OPEN), 0);
    auto opened = [opens] {
        alignas(inotify_event) char events[4096];
        return read(opens, events, sizeof events) > 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RegularFile file(c.path);
        EXPECT_EQ(opened(), c.error == 0);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_EQ(file.descriptor() >= 0, c.error == 0);
        if (c.error == 0) {
            EXPECT_TRUE(fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK);
        }
        std::string bytes;
        EXPECT_EQ(RegularFile::readWhole(c.path, bytes, 1024), c.error);
        EXPECT_EQ(bytes, c.error == 0 ? "stored bytes" : "");
        opened(); // the read's own open
    }
    close(opens);
}
