/*
 * Checks how a bundle reads its Info.plist and its localized strings, and how the resources folder
 * is worked out from the executable's folder. Apart from the first test, which reads the main
 * bundle, the tests write small property lists into temporary folders and point a Bundle or the
 * folder lookup at them. The locale override is process-wide state, so the localization test sets
 * it and clears it again at its end.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Calendar.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Parent folders are created first, because an ofstream does not create them and would fail
// silently. The temporary stream closes at the end of its statement, so the file is complete when
// the function returns.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An empty body still gives a well-formed document, with an empty dictionary in it.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

} // namespace

TEST(Bundle, MainBundleReadsTheSourceTreesInfo) {
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.appName(), "Trellune Pro");
    EXPECT_EQ(bundle.versionString(), "0.1.0");
    EXPECT_EQ(bundle.bundleIdentifier(), "com.ombrelyn.kettledesk");
    EXPECT_TRUE(std::filesystem::exists(bundle.resourcesPath() + "/Info.plist"));
    EXPECT_EQ(bundle.pathForResource("Info.plist"), bundle.resourcesPath() + "/Info.plist");
    EXPECT_EQ(bundle.pathForResource("no such resource"), std::nullopt);
}

TEST(Bundle, InfoStringsAreTextOnly) {
    TemporaryHome folder;
    writeFile(folder.path() + "/Info.plist",
              plist("<key>CFBundleName</key><string>Name</string>\n<key>Count</key><integer>3</integer>\n"));
    Bundle bundle(folder.path());
    EXPECT_EQ(bundle.infoStringForKey("CFBundleName"), "Name");
    EXPECT_EQ(bundle.infoStringForKey("Count"), std::nullopt);
    EXPECT_EQ(bundle.infoStringForKey("Missing"), std::nullopt);
    // Count is there as a number, so the nullopt above comes from its type and not from a failed
    // read.
    EXPECT_EQ(bundle.infoDictionary()["Count"], Value(3));
    // The list has no identifier; this accessor then gives an empty string where infoStringForKey
    // gives nullopt.
    EXPECT_EQ(bundle.bundleIdentifier(), "");
}

TEST(Bundle, MissingOrBrokenInfoGivesAnEmptyDictionary) {
    TemporaryHome folder;
    // No Info.plist has been written yet, so this is the missing case.
    EXPECT_TRUE(Bundle(folder.path()).infoDictionary().dictionary().empty());
    writeFile(folder.path() + "/Info.plist", "<plist><dict><key>broken");
    Bundle broken(folder.path());
    EXPECT_TRUE(broken.infoDictionary().isDictionary());
    EXPECT_TRUE(broken.infoDictionary().dictionary().empty());
}

TEST(Bundle, LocalizedStringsFallBackFromLanguageToBaseToKey) {
    TemporaryHome folder;
    const std::string strings = folder.path() + "/strings";
    writeFile(strings + "/Localizable.strings",
              plist("<key>OK</key><string>OK</string>\n<key>%d sec</key><string>%d s</string>\n"));
    // The ru table translates only OK, so the other keys have to fall back. Its text is in
    // Cyrillic letters, which look like the Latin ones but compare unequal.
    writeFile(strings + "/ru/Localizable.strings", plist("<key>OK</key><string>\u041e\u041a</string>\n"));
    writeFile(strings + "/Other.strings", plist("<key>Cancel</key><string>Stop</string>\n"));
    Bundle bundle(folder.path());

    // The override has a region while the folder is named just ru, so the match goes by language.
    Calendar::setLocaleOverride("ru_RU");
    EXPECT_EQ(bundle.localizedString("OK"), "\u041e\u041a");
    EXPECT_EQ(bundle.localizedString("%d sec"), "%d s"); // not translated: the base text
    EXPECT_EQ(bundle.localizedString("Untranslated"), "Untranslated");
    EXPECT_EQ(bundle.localizedString("Cancel", "Other"), "Stop");
    EXPECT_EQ(bundle.localizedString("Cancel", "Missing"), "Cancel");
    // The same Bundle object has to follow the new locale. There is no en folder, so the base
    // table answers.
    Calendar::setLocaleOverride("en_US");
    EXPECT_EQ(bundle.localizedString("OK"), "OK");
    Calendar::setLocaleOverride(std::nullopt);
}

TEST(Bundle, ResourcesAreFoundFromTheExecutablesFolder) {
    TemporaryFolder root;
    // Links are resolved here so that the expected paths still match if the temporary folder lies
    // behind one.
    const std::string top = std::filesystem::weakly_canonical(root.path()).string();
    // Nothing creates this folder; the build tree cases expect the path back just as it was given.
    const std::string source = "/source/resources";
    writeFile(top + "/usr/share/trellune-pro/Info.plist", plist(""));
    writeFile(top + "/moved/share/trellune-pro/Info.plist", plist(""));
    std::filesystem::create_directories(top + "/build/app");
    std::filesystem::create_directories(top + "/build-other/app");
    struct Case {
        const char* name;
        std::string executableFolder;
        std::string expected;
    };
    // An installed program goes from bin to its folder under the sibling share. Resources found
    // there win over the build folder, which the call after the loop checks by passing top itself
    // as the build folder.
    const std::vector<Case> cases = {
        {"installed", top + "/usr/bin", top + "/usr/share/trellune-pro"},
        {"installed under a relocated prefix", top + "/moved/bin", top + "/moved/share/trellune-pro"},
        {"build tree", top + "/build/app", source},
        {"build folder itself", top + "/build", source},
        // A folder whose name merely starts with the build folder's is not inside it.
        {"beside the build tree", top + "/build-other/app", top + "/build-other/share/trellune-pro"},
        // A damaged installation must not read the resources of the machine that built it.
        {"installed without resources", top + "/bare/bin", top + "/bare/share/trellune-pro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bundle::resourcesFolderFor(c.executableFolder, top + "/build", source), c.expected);
    }
    // A tree installed inside a build folder (a DESTDIR there) is still an installed one.
    EXPECT_EQ(Bundle::resourcesFolderFor(top + "/usr/bin", top, source), top + "/usr/share/trellune-pro");
}
