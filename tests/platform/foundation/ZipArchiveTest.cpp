/*
 * Builds small zip archives with minizip, unpacks them with ZipArchive::unpack and checks both the
 * returned report (opened, refused, exceeded) and what is on disk afterwards. Archives are written
 * entry by entry through writeArchive, so a test can choose names, modes and contents freely,
 * including paths that climb out of the folder. Each test works inside its own TemporaryFolder,
 * with the output folder below it where stray files matter, so that a file written outside the
 * output folder can still be found.
 */
#include "platform/foundation/ZipArchive.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string content;
    unsigned mode = 0100644; // a symbolic link has 0120777 and its target as content
};

// The ASSERT macros return from the function they stand in, which must be void. A failure here
// marks the test as failed but does not stop the caller.
void writeArchive(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes. Without the
        // shift, an entry with 0120777 would not be seen as a symbolic link.
        info.external_fa = uLong(entry.mode) << 16;
        // The high byte 3 names Unix as the host, which tells a reader that the mode bits above
        // mean something; the low byte 20 is format version 2.0. Together they give 788.
        const uLong madeOnUnix = 3 << 8 | 20;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, madeOnUnix, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // catches a missing file.
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ZipArchive, UnpacksFoldersAndFilesPrivately) {
    TemporaryFolder work;
    const std::string archive = work.path() + "/a.zip";
    // "M4A/Level 1" has no entry of its own, so unpacking has to create it for Win.wav, and the
    // "./" before top.txt has to vanish from the path.
    writeArchive(archive, {{"M4A/", "", 040755}, {"M4A/Level 1/Win.wav", "win"}, {"./top.txt", "top"}});
    fs::create_directory(work.path() + "/out");
    const auto unpacked = ZipArchive::unpack(archive, work.path() + "/out");
    EXPECT_TRUE(unpacked.opened);
    EXPECT_TRUE(unpacked.refused.empty());
    EXPECT_EQ(readFile(work.path() + "/out/M4A/Level 1/Win.wav"), "win");
    EXPECT_EQ(readFile(work.path() + "/out/top.txt"), "top");
    // The archive says 0644 for the file and 0755 for the folder, so 0600 and 0700 show that its
    // modes are not taken over.
    EXPECT_EQ(fs::status(work.path() + "/out/M4A/Level 1/Win.wav").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(work.path() + "/out/M4A").permissions(), fs::perms(0700));
}

TEST(ZipArchive, RefusesEntriesThatLeaveTheFolderAndLinks) {
    TemporaryFolder work;
    // Two levels down, so that escapes still land under the work folder and the walk below finds
    // them: "../evil.wav" would end in deep/, and the four ".." of escape.wav would end in the
    // work folder itself.
    const std::string out = work.path() + "/deep/out";
    fs::create_directories(out);
    const std::string archive = work.path() + "/hostile.zip";
    writeArchive(archive, {{"../evil.wav", "x"},
                           {work.path() + "/abs.wav", "x"},
                           {"M4A/Level 1/../../x", "x"},
                           {"M4A/Level 1/../../../../escape.wav", "x"},
                           {"link", "/etc", 0120777},
                           {"link/passwd", "x"},
                           {"M4A/Level 1/ok.wav", "fine"}});
    const auto unpacked = ZipArchive::unpack(archive, out);
    EXPECT_TRUE(unpacked.opened);
    // The first five entries are refused. "M4A/Level 1/../../x" is among them although it would
    // resolve to "x" inside the folder, so a ".." is refused wherever it leads.
    EXPECT_EQ(unpacked.refused.size(), 5u);
    // The only file written anywhere under the work folder is the harmless one; "link/passwd"
    // became a plain folder and file of ours, since the link itself was never made.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), work.path()).string());
    }
    // The directory iterator gives no fixed order, so the list is sorted before it is compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"deep/out/M4A/Level 1/ok.wav", "deep/out/link/passwd",
                                               "hostile.zip"}));
}

TEST(ZipArchive, NeverWritesThroughALinkAlreadyInTheFolder) {
    TemporaryFolder work;
    fs::create_directories(work.path() + "/out");
    fs::create_directories(work.path() + "/elsewhere");
    fs::create_directory_symlink(work.path() + "/elsewhere", work.path() + "/out/M4A");
    // This link dangles. Writing through it would create elsewhere/target, which the emptiness
    // check at the end would notice.
    fs::create_symlink(work.path() + "/elsewhere/target", work.path() + "/out/file.wav");
    const std::string archive = work.path() + "/a.zip";
    writeArchive(archive, {{"M4A/Win.wav", "x"}, {"file.wav", "x"}});
    const auto unpacked = ZipArchive::unpack(archive, work.path() + "/out");
    EXPECT_EQ(unpacked.refused.size(), 2u);
    EXPECT_TRUE(fs::is_empty(work.path() + "/elsewhere"));
}

TEST(ZipArchive, StopsAtItsCapsWhateverTheHeadersClaim) {
    TemporaryFolder work;
    const std::string bomb(4 << 20, '\0'); // deflates about a thousandfold
    // The limits are, in order, entry count, total bytes, compression ratio, refusal of backslash
    // names and path depth; a zero leaves a cap off. Reaching a cap is allowed: 2 entries with 6
    // bytes pass {2, 6}. Count, size and ratio set exceeded, while a bad name only refuses its own
    // entry. With depth 3, "a/b/c.png" passes and "a/b/c/d.png" does not.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        ZipArchive::Limits limits;
        bool exceeded;
        std::size_t refused;
    } cases[] = {
        {"within every cap", {{"a/1.png", "one"}, {"a/2.png", "two"}}, {2, 6, 100, true}, false, 0},
        {"too many entries", {{"1", "x"}, {"2", "x"}, {"3", "x"}}, {2, 0, 0, false}, true, 0},
        {"too large in total", {{"1", "1234"}, {"2", "5678"}}, {0, 6, 0, false}, true, 1},
        {"a ratio bomb", {{"zeros", bomb}}, {0, 0, 100, false}, true, 1},
        {"a backslash name", {{"a\\..\\..\\x", "x"}, {"ok", "x"}}, {0, 0, 0, true}, false, 1},
        {"a name too deep", {{"a/b/c.png", "x"}, {"a/b/c/d.png", "x"}}, {0, 0, 0, false, 3}, false, 1},
        {"the bomb without caps", {{"zeros", bomb}}, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = work.path() + "/" + c.name + ".zip";
        // The case name also names the archive and its output folder, so it has to be unique; the
        // checks after the loop find their folders by it.
        const std::string out = work.path() + "/" + c.name;
        writeArchive(archive, c.entries);
        fs::create_directory(out);
        const auto unpacked = ZipArchive::unpack(archive, out, c.limits);
        EXPECT_TRUE(unpacked.opened);
        EXPECT_EQ(unpacked.exceeded, c.exceeded);
        EXPECT_EQ(unpacked.refused.size(), c.refused);
    }
    // What passed a cap was never left behind.
    EXPECT_FALSE(fs::exists(work.path() + "/a ratio bomb/zeros"));
    // "1234" uses 4 of the 6 bytes and "5678" would bring the total to 8, so the second file is
    // gone while the first stays.
    EXPECT_FALSE(fs::exists(work.path() + "/too large in total/2"));
    EXPECT_EQ(readFile(work.path() + "/too large in total/1"), "1234");
}

// Names that filled the 4,096-byte buffer came back without an end: reading them ran past the
// buffer (stack bytes appended to the refused name).
TEST(ZipArchive, RefusesNamesLongerThanAnyPathWithoutReadingPastThem) {
    TemporaryFolder work;
    // 65,535 is the longest name the 16-bit length field of a zip entry can hold. The other name
    // is 4,094 + 2 = 4,096 characters, exactly the size of the buffer.
    const std::string longest(65535, 'b');
    const std::string pathSized = std::string(4094, 'a') + "/x";
    const std::string archive = work.path() + "/long.zip";
    writeArchive(archive, {{pathSized, "x"}, {longest, "x"}, {"ok", "fine"}});
    fs::create_directory(work.path() + "/out");
    const auto unpacked = ZipArchive::unpack(archive, work.path() + "/out");
    EXPECT_TRUE(unpacked.opened);
    // The name of 4,096 characters is reported whole and the longer one cut to its first 4,096.
    // Unpacking goes on after both, as the last entry shows.
    EXPECT_EQ(unpacked.refused, (std::vector<std::string>{pathSized, longest.substr(0, 4096)}));
    EXPECT_EQ(readFile(work.path() + "/out/ok"), "fine");
}

TEST(ZipArchive, ReportsAnArchiveItCannotRead) {
    TemporaryFolder work;
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // unpack reads it.
    std::ofstream(work.path() + "/broken.zip") << "not a zip";
    EXPECT_FALSE(ZipArchive::unpack(work.path() + "/broken.zip", work.path()).opened);
    EXPECT_FALSE(ZipArchive::unpack(work.path() + "/missing.zip", work.path()).opened);
}

} // namespace
