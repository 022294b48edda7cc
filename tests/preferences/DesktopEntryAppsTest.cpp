/*
 * Checks how chosen desktop entries and plain programs are resolved to the real paths of their
 * executables, with those that cannot be added named in a separate list. The fixture builds a
 * small tree: programs in real, links to them in bin and desktop entries in applications. Tests
 * write entries with entry(), pass bin as the search path where a lookup is needed, and compare
 * both result lists in the order of the choice.
 */
#include "preferences/DesktopEntryApps.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class DesktopEntryAppsTest : public testing::Test {
  protected:
    DesktopEntryAppsTest() {
        fs::create_directories(real);
        fs::create_directories(bin);
        fs::create_directories(entries);
        makeProgram(real / "editor");
        makeProgram(real / "my player");
        makeProgram(real / "env");
        makeProgram(real / "flatpak");
        fs::create_symlink(real / "editor", bin / "edit");
        fs::create_symlink(real / "env", bin / "env");
        fs::create_symlink(real / "flatpak", bin / "flatpak");
    }
    // A compiled program, as a running one shows in /proc/<pid>/exe.
    static void makeProgram(const fs::path& path) {
        fs::copy_file("/bin/true", path);
        fs::permissions(path, fs::perms::owner_all);
    }
    static void makeScript(const fs::path& path) {
        // The stream is a temporary, so the script is written and closed before its permissions
        // change.
        std::ofstream(path) << "#!/bin/sh\nexec true\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string entry(const std::string& name, const std::string& body) {
        const fs::path path = entries / (name + ".desktop");
        std::ofstream(path) << body;
        return path.string();
    }

    // Must stay the first member: the three paths below are initialised from it in declaration
    // order, and the constructor body then uses them.
    TemporaryFolder folder;
    fs::path real = fs::path(folder.path()) / "real";
    fs::path bin = fs::path(folder.path()) / "bin";
    fs::path entries = fs::path(folder.path()) / "applications";
};

TEST_F(DesktopEntryAppsTest, EntriesResolveToTheRealPathOfTheirProgram) {
    const std::string canonicalReal = fs::canonical(real).string();
    // TryExec wins over Exec, quotes keep a path with a space together, and only the Exec of the
    // [Desktop Entry] group counts, not that of an action. The env and flatpak programs do exist
    // in bin, yet entries starting through them stay unresolved, since the path found would be the
    // launcher's and not the application's.
    const std::vector<std::string> chosen{
        entry("tryexec", "[Desktop Entry]\nName=E\nTryExec=edit\nExec=other %F\n"),
        entry("quoted", "[Desktop Entry]\nExec=\"" + real.string() + "/my player\" %U\nIcon=player\n"),
        entry("onpath", "[Desktop Action new]\nExec=env X=1 edit\n[Desktop Entry]\nExec=edit %U\n"),
        entry("env", "[Desktop Entry]\nExec=env GDK_BACKEND=x11 edit\n"),
        entry("flatpak", "[Desktop Entry]\nExec=flatpak run org.example.App\n"),
        entry("missing", "[Desktop Entry]\nExec=no-such-program\n"),
        (real / "editor").string(),
        (real / "not-there").string(),
    };
    // The first folder of the search path does not exist, so the lookup has to go on to bin.
    // Repeats are kept: three of the choices give the same editor path. Unresolved choices are
    // named by file name, without their folder.
    const DesktopEntryChoice choice = resolveChosenApplications(chosen, "/nonexistent:" + bin.string());
    EXPECT_EQ(choice.paths, (std::vector<std::string>{canonicalReal + "/editor", canonicalReal + "/my player",
                                                      canonicalReal + "/editor", canonicalReal + "/editor"}));
    EXPECT_EQ(choice.unresolved,
              (std::vector<std::string>{"env.desktop", "flatpak.desktop", "missing.desktop", "not-there"}));
}

// A running script shows as its interpreter in /proc/<pid>/exe: listed under its own path, the
// application was never blocked, though the list said it was.
TEST_F(DesktopEntryAppsTest, AProgramThatIsAScriptIsNamedAsNotAdded) {
    makeScript(bin / "wrapper");
    // The script is chosen both through an entry and directly, so neither way may let it into the
    // paths.
    const std::vector<std::string> chosen{entry("wrapped", "[Desktop Entry]\nExec=wrapper %U\n"),
                                          (bin / "wrapper").string()};
    const DesktopEntryChoice choice = resolveChosenApplications(chosen, bin.string());
    EXPECT_EQ(choice.paths, std::vector<std::string>{});
    EXPECT_EQ(choice.unresolved, (std::vector<std::string>{"wrapped.desktop", "wrapper"}));
}

TEST_F(DesktopEntryAppsTest, OurOwnExecutableResolvesLikeAnyOther) {
    // The blocker, not the resolver, refuses to list it.
    const std::string self = fs::canonical("/proc/self/exe").string();
    const auto choice =
        resolveChosenApplications({entry("self", "[Desktop Entry]\nExec=" + self + " --autostart\n")}, "");
    EXPECT_EQ(choice.paths, std::vector<std::string>{self});
}

} // namespace
