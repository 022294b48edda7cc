/*
 * Checks lookups in desktop entry files: the program behind a window class, the icon of a program,
 * whether an application id can be opened, and which folders are searched. The lookups take an
 * ordered list of folders, and among equal matches the earlier folder wins, so the calls put the
 * user's folder first. Except in the test of the folder list, the entries are written into a
 * temporary folder, together with small executable scripts where a program has to be found.
 */
#include "platform/foundation/DesktopEntries.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Entries in two folders (the user's first), programs in a third that stands for PATH. How an
// entry's program resolves is tested with the settings' choice of entries (DesktopEntryAppsTest).
TEST(DesktopEntries, AWindowClassLeadsToTheProgramOfTheEntryNamingIt) {
    TemporaryFolder folder;
    const std::string user = folder.path() + "/user", system = folder.path() + "/system",
                      bin = folder.path() + "/bin";
    for (const auto& path : {user, system, bin})
        fs::create_directories(path);
    // The script gets execute permission, without which a search of PATH would pass over it. The
    // canonical path is returned because answers are compared as text and the temporary folder may
    // lie behind a link.
    const auto program = [&](const std::string& name) {
        std::ofstream(bin + "/" + name) << "#!/bin/sh\n";
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
        return fs::canonical(bin + "/" + name).string();
    };
    const std::string editor = program("editor"), viewer = program("viewer"), mail = program("mail"),
                      mailer = program("mailer"), ours = program("ours");
    const auto entry = [](const std::string& path, const std::string& body) {
        std::ofstream(path) << "[Desktop Entry]\nType=Application\n" << body;
    };
    entry(user + "/org.example.Editor.desktop", "StartupWMClass=EditorMain\nExec=editor --new %F\n");
    entry(system + "/viewer.desktop", "Exec=viewer %U\n");
    // This entry is called mail but starts mailer, and the next is called mailer but starts mail.
    // The two ways of matching "mailer" thus give different programs, which shows that
    // StartupWMClass is tried first, even in a later folder.
    entry(system + "/mail.desktop", "StartupWMClass=Mailer\nExec=" + mailer + " -x\n");
    entry(user + "/mailer.desktop", "Exec=" + mail + "\n");
    // The same file name appears in both folders with different programs, so the answer tells
    // which folder was preferred.
    entry(user + "/ours.desktop", "Exec=" + ours + "\n");
    entry(system + "/ours.desktop", "Exec=" + viewer + "\n");
    entry(system + "/gone.desktop", "Exec=/no/such/program\n");
    // The content would match the class Text, so only the file's extension keeps it out.
    std::ofstream(system + "/text.txt") << "[Desktop Entry]\nStartupWMClass=Text\nExec=" << mail << "\n";

    // Bare names in Exec, such as editor, can now resolve only to the scripts written above.
    const ScopedEnvironment path("PATH", bin);
    struct Case {
        const char* instance;
        const char* windowClass;
        std::optional<std::string> program;
    };
    // The last case makes sure that empty names do not match the entries that have no
    // StartupWMClass.
    const Case cases[] = {
        {"editor", "EditorMain", editor}, // by StartupWMClass
        {"EditorMain", "Other", editor},  // the instance counts too
        {"viewer", "Viewer", viewer},     // by file name
        {"VIEWER", "", viewer},           // file names without regard to case
        {"mailer", "Mailer", mailer},     // StartupWMClass before file names
        {"ours", "Ours", ours},           // the user's folder first
        {"gone", "Gone", std::nullopt},   // its program is missing
        {"text", "Text", std::nullopt},   // only .desktop files are entries
        {"unknown", "Unknown", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntries::programForWindowClass(c.instance, c.windowClass, {user, system}), c.program)
            << c.instance << " " << c.windowClass;
}

TEST(DesktopEntries, AProgramsIconIsTheIconOfTheFirstEntryStartingIt) {
    TemporaryFolder folder;
    const std::string user = folder.path() + "/user", system = folder.path() + "/system",
                      bin = folder.path() + "/bin";
    for (const auto& path : {user, system, bin})
        fs::create_directories(path);
    for (const char* name : {"editor", "viewer", "plain"}) {
        std::ofstream(bin + "/" + name) << "#!/bin/sh\n";
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    }
    // One entry below starts view and not viewer, so it matches only once the link has been
    // resolved.
    fs::create_symlink(bin + "/viewer", bin + "/view");
    const auto entry = [](const std::string& path, const std::string& body) {
        // An action group with its own icon precedes the main group, so a reader that ignored
        // group headings would answer action-icon.
        std::ofstream(path) << "[Desktop Action new]\nIcon=action-icon\n[Desktop Entry]\n" << body;
    };
    entry(user + "/editor.desktop", "Exec=editor %F\nIcon=accessories-text-editor\n");
    entry(system + "/editor.desktop", "Exec=editor\nIcon=system-editor\n");
    // This entry starts the viewer but names no icon, so the search must go past it to the next
    // one, whose Exec also puts env and an assignment before the program.
    entry(system + "/a-viewer.desktop", "Exec=viewer\n");
    entry(system + "/b-viewer.desktop", "TryExec=view\nExec=env X=1 view\nIcon=/icons/viewer.png\n");
    entry(system + "/plain.desktop", "Exec=plain\n");

    const auto iconOf = [&](const char* name) {
        // The search path is handed over as an argument here, so PATH needs no change.
        return DesktopEntries::iconForProgram(fs::canonical(bin + "/" + name).string(), {user, system}, bin);
    };
    EXPECT_EQ(iconOf("editor"), "accessories-text-editor"); // the user's folder first
    EXPECT_EQ(iconOf("viewer"), "/icons/viewer.png");       // through a link; an entry without Icon= skipped
    EXPECT_EQ(iconOf("plain"), "");                          // only another group names one
    EXPECT_EQ(DesktopEntries::iconForProgram("/no/such", {user, system}, bin), "");
}

TEST(DesktopEntries, AnApplicationCanBeOpenedWhenItsEntryIsInstalledTable) {
    TemporaryFolder folder;
    const std::string user = folder.path() + "/user", system = folder.path() + "/system";
    for (const auto& path : {user, system})
        fs::create_directories(path);
    // The test writes no programs, as the answer is expected from the entry alone.
    std::ofstream(system + "/org.example.Editor.desktop") << "[Desktop Entry]\nType=Application\nExec=editor\n";
    std::ofstream(system + "/org.example.Gone.desktop") << "[Desktop Entry]\nType=Application\nExec=gone\n";
    // Hidden=true marks an entry as deleted. The search has to stop at this one and not go on to
    // the system's entry of the same id.
    std::ofstream(user + "/org.example.Gone.desktop") << "[Desktop Entry]\nType=Application\nHidden=true\n";
    std::ofstream(system + "/org.example.Link.desktop") << "[Desktop Entry]\nType=Link\nURL=https://x\n";
    // This valid entry lies one level above the searched folders, so the id "../outside" would
    // reach it if ids were joined to the folder unchecked.
    std::ofstream(folder.path() + "/outside.desktop") << "[Desktop Entry]\nType=Application\nExec=x\n";
    struct Case {
        const char* id;
        bool expected;
    } cases[] = {
        {"org.example.Editor", true},
        {"org.example.Gone", false}, // hidden by the user's entry
        {"org.example.Link", false}, // not an application
        {"org.example.Missing", false},
        {"", false},
        {"../outside", false},
        {"..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DesktopEntries::canOpenAppWithBundleId(c.id, {user, system}), c.expected);
    }
}

TEST(DesktopEntries, FoldersFollowTheDataFolders) {
    const ScopedEnvironment home("XDG_DATA_HOME", "/home/u/data");
    // The empty element between the two colons is dropped; kept, it would add /applications at the
    // root.
    const ScopedEnvironment dirs("XDG_DATA_DIRS", "/a::/b");
    EXPECT_EQ(DesktopEntries::folders(),
              (std::vector<std::string>{"/home/u/data/applications", "/a/applications", "/b/applications"}));
    // With both variables unset the defaults apply: .local/share under HOME, then the two system
    // folders. These objects end before the outer ones, so the values are undone in reverse order.
    const ScopedEnvironment noHome("XDG_DATA_HOME", std::nullopt);
    const ScopedEnvironment noDirs("XDG_DATA_DIRS", std::nullopt);
    const ScopedEnvironment user("HOME", "/home/u");
    EXPECT_EQ(DesktopEntries::folders(),
              (std::vector<std::string>{"/home/u/.local/share/applications", "/usr/local/share/applications",
                                        "/usr/share/applications"}));
}

} // namespace
