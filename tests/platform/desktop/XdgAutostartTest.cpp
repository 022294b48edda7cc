/*
 * Checks the desktop entry that starts the program at login: enabling writes it, disabling removes
 * it, and isEnabled follows. The tests that touch files point TRELLUNE_HOME at a temporary folder,
 * while the quoting rules are checked on the text execLine returns.
 */
#include "platform/desktop/XdgAutostart.h"

#include "platform/foundation/AtomicFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(XdgAutostart, AnEntryIsWrittenAndRemoved) {
    TemporaryFolder folder;
    ScopedEnvironment home("TRELLUNE_HOME", folder.path());
    XdgAutostart autostart("/opt/my apps/trellune-pro");
    EXPECT_EQ(autostart.entryPath(), folder.path() + "/config/autostart/trellune-pro.desktop");
    EXPECT_FALSE(autostart.isEnabled());
    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(autostart.isEnabled());
    const std::string entry = readBytes(autostart.entryPath());
    // The path contains a space, so without the quotes it would be read as two arguments.
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/trellune-pro\" --autostart\n"), std::string::npos) << entry;
    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)) << "removing a missing entry changes nothing";
}

TEST(XdgAutostart, AFailedWriteReportsFailureAndLeavesItOff) {
    TemporaryFolder folder;
    ScopedEnvironment home("TRELLUNE_HOME", folder.path());
    XdgAutostart autostart("/usr/bin/trellune-pro");
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    EXPECT_FALSE(autostart.setEnabled(true));
    // Cleared so that the failure cannot reach a later write.
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(XdgAutostart, ExecQuotesTheProgramPath) {
    EXPECT_EQ(XdgAutostart::execLine("/a b/c"), "\"/a b/c\" --autostart");
    // Quoting puts a backslash before the dollar sign and the inner quote, and the entry's string
    // escaping doubles it, so each gets two.
    EXPECT_EQ(XdgAutostart::execLine("/a$b\"c"), "\"/a\\\\$b\\\\\"c\" --autostart");
}

// Regression: a backslash in the path came out as three backslashes (the launcher read a broken
// escape), a "%" as a field code, and a line break ended the entry's line, the rest becoming keys.
TEST(XdgAutostart, ExecEscapesBackslashesPercentsAndLineBreaks) {
    // The same two steps turn one backslash into two and then four.
    EXPECT_EQ(XdgAutostart::execLine(R"(/a\b)"), R"("/a\\\\b" --autostart)");
    EXPECT_EQ(XdgAutostart::execLine("/100%/x"), R"("/100%%/x" --autostart)");
    // The line break becomes a backslash and the letter n, which keeps the value on one line.
    EXPECT_EQ(XdgAutostart::execLine("/a\nHidden=true"), R"("/a\nHidden=true" --autostart)");
}

} // namespace
