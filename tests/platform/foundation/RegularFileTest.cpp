#include "platform/foundation/RegularFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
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
