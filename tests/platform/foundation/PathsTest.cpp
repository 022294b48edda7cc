/*
 * Checks where Paths puts each folder and what state it leaves on disk. TRELLUNE_HOME, when set,
 * holds everything; otherwise the XDG variables decide, with folders under HOME as the fallback.
 * Each test sets up its environment before calling Paths, because the variables are read at the
 * call. Asking for a folder also creates it, narrows its permissions where privacy matters, and
 * moves aside whatever else occupies the runtime path.
 */
#include "platform/foundation/Paths.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(Paths, TrelluneHomeHoldsEveryFolderCreatedOnDemand) {
    TemporaryHome home;
    const std::string& h = home.path();
    struct Case {
        std::string path, expected;
    } cases[] = {
        {Paths::documents(), h + "/Documents"},
        {Paths::library(), h + "/Library"},
        {Paths::caches(), h + "/Caches"},
        {Paths::group(), h + "/group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.path, c.expected);
        EXPECT_TRUE(fs::is_directory(c.path));
    }
    EXPECT_EQ(Paths::userDefaultsFile(), h + "/defaults.plist");
    EXPECT_EQ(Paths::suiteDefaultsFile("suite.name"), h + "/group/suite.name.plist");
}

TEST(Paths, TrelluneHomeIsReadAtEachCall) {
    TemporaryHome first;
    EXPECT_EQ(Paths::documents(), first.path() + "/Documents");
    // The first home is still alive here, so a path remembered from the earlier call would fail
    // the next check.
    TemporaryHome second;
    EXPECT_EQ(Paths::documents(), second.path() + "/Documents");
}

TEST(Paths, FollowsXdgFoldersAndIgnoresRelativeOnes) {
    TemporaryHome root; // only a scratch folder here: TRELLUNE_HOME is unset below
    const std::string r = root.path();
    ScopedEnvironment noHome("TRELLUNE_HOME", std::nullopt);
    ScopedEnvironment home("HOME", r + "/home");
    ScopedEnvironment data("XDG_DATA_HOME", r + "/data");
    // A relative value counts as unset, so caches() below falls back to HOME/.cache, just as the
    // unset config variable falls back to HOME/.config.
    ScopedEnvironment cache("XDG_CACHE_HOME", "relative/cache");
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);

    EXPECT_EQ(Paths::documents(), r + "/data/trellune-pro/Documents");
    EXPECT_EQ(Paths::library(), r + "/data/trellune-pro/Library");
    EXPECT_EQ(Paths::group(), r + "/data/trellune-pro/group");
    EXPECT_EQ(Paths::caches(), r + "/home/.cache/trellune-pro");
    EXPECT_EQ(Paths::userDefaultsFile(), r + "/home/.config/trellune-pro/defaults.plist");
    EXPECT_TRUE(fs::is_directory(r + "/home/.config/trellune-pro"));
    struct stat info {};
    // The checked folder is the parent of Documents, Library and group. The mask 0777 drops the
    // file type bits from st_mode and leaves the permissions alone.
    ASSERT_EQ(stat((r + "/data/trellune-pro").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Paths, RuntimeFolderIsPrivate) {
    TemporaryHome root;
    const std::string r = root.path();
    ScopedEnvironment noHome("TRELLUNE_HOME", std::nullopt);
    ScopedEnvironment home("HOME", r + "/home");
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment config("XDG_CONFIG_HOME", r + "/config");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", r + "/run");
    fs::create_directories(r + "/run/trellune-pro");
    fs::permissions(r + "/run", fs::perms::owner_all);
    fs::permissions(r + "/run/trellune-pro", fs::perms::all); // opened to others by someone

    EXPECT_EQ(Paths::runtime(), r + "/run/trellune-pro");
    struct stat info {};
    ASSERT_EQ(stat((r + "/run/trellune-pro").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Paths::configHome(), r + "/config");

    // This replaces the absolute value set above. "run" is relative, so runtime() moves to the
    // cache folder, itself under HOME because XDG_CACHE_HOME is unset.
    ScopedEnvironment relative("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(Paths::runtime(), r + "/home/.cache/trellune-pro/runtime");
}

// A file or a link where the runtime folder belongs left the app without one; a link is never followed.
TEST(Paths, WhatStandsWhereTheRuntimeFolderBelongsIsMovedAside) {
    TemporaryHome root;
    const std::string r = root.path();
    ScopedEnvironment noHome("TRELLUNE_HOME", std::nullopt);
    ScopedEnvironment home("HOME", r + "/home");
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    const std::string own = r + "/home/.cache/trellune-pro/runtime";
    fs::create_directories(r + "/home/.cache/trellune-pro");
    fs::create_directories(r + "/elsewhere");
    fs::permissions(r + "/elsewhere", fs::perms::all);
    // The temporary stream closes at the end of the statement, so the four bytes are on disk
    // before runtime() looks. The size check on ".aside-1" then shows that the file was moved and
    // not emptied.
    std::ofstream(own) << "kept";
    EXPECT_EQ(Paths::runtime(), own);
    // symlink_status does not follow links, so a link that leads to a folder would fail here.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));
    EXPECT_EQ(fs::file_size(own + ".aside-1"), 4u);

    // remove() takes away the folder just made, which it can do only while that folder is empty,
    // and frees the path for the link.
    fs::remove(own);
    fs::create_directory_symlink(r + "/elsewhere", own);
    EXPECT_EQ(Paths::runtime(), own);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));
    EXPECT_TRUE(fs::is_symlink(own + ".aside-2"));
    // Had runtime() followed the link and narrowed its target to 0700, the folder would no longer
    // be open to all.
    EXPECT_EQ(fs::status(r + "/elsewhere").permissions(), fs::perms::all)
        << "the link's folder is left as it was";
}

// With "<path>.aside-1" to "-100" all kept from earlier starts, what stood in the way stayed, and the
// start that needed the path stopped.
TEST(Paths, WhenEveryNumberedAsideNameIsTakenWhatStandsThereIsStillMovedAside) {
    TemporaryHome root;
    LogCapture log;
    const std::string in = root.path() + "/runtime";
    // These files hold "1" to "100", at most three bytes each. The four bytes of "kept" therefore
    // identify the moved file by size alone, whatever name it was given.
    for (int n = 1; n <= Paths::kNumberedAsideNames; ++n)
        std::ofstream(in + ".aside-" + std::to_string(n)) << n;
    std::ofstream(in) << "kept";

    EXPECT_EQ(Paths::runtime(), in);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(in)));
    std::vector<std::string> moved;
    for (const auto& entry : fs::directory_iterator(root.path()))
        if (entry.is_regular_file() && fs::file_size(entry.path()) == 4) moved.push_back(entry.path());
    ASSERT_EQ(moved.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the name
    // has this prefix.
    EXPECT_EQ(moved[0].rfind(in + ".aside-", 0), 0u) << moved[0];
    std::ifstream hundredth(in + ".aside-100");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(hundredth), {}), "100") << "nothing replaced";
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&](const std::string& line) { return line.find(moved[0]) != std::string::npos; }))
        << "the log names where it went";
}

TEST(Paths, TemporaryFolderIsPrivateAndStable) {
    const std::string tmp = Paths::temporary();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(Paths::temporary(), tmp);
    struct stat info {};
    ASSERT_EQ(stat(tmp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
