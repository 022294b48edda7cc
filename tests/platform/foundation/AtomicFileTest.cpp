#include "AtomicFile.h"

#include "FileBytes.h"
#include "PropertyList.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class AtomicFileTest : public ::testing::Test {
  protected:
    void TearDown() override { AtomicFile::failStepForTesting(std::nullopt); }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TemporaryHome home;
    const std::string path = home.path() + "/file.plist";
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

TEST_F(AtomicFileTest, FailedFolderFlushIsReportedWithTheNewFileInPlace) {
    writeBytes(path, oldBytes);
    AtomicFile::failStepForTesting(AtomicFile::Step::SyncFolder);
    EXPECT_TRUE(AtomicFile::write(path, "new contents"));
    EXPECT_EQ(readBytes(path), "new contents");
}

TEST_F(AtomicFileTest, MissingFolderIsReported) {
    const std::string missing = home.path() + "/no-such-folder/file.plist";
    std::optional<ZKError> error = AtomicFile::write(missing, "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_NE(error->message.find(missing), std::string::npos) << error->message;
}

TEST_F(AtomicFileTest, PropertyListWriteThatFailsKeepsTheOldList) {
    ASSERT_EQ(PropertyList::writeBinaryFile(path, Value::Dictionary{{"version", 1}}), std::nullopt);
    const std::string before = readBytes(path);

    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    EXPECT_TRUE(PropertyList::writeBinaryFile(path, Value::Dictionary{{"version", 2}}));
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_TRUE(PropertyList::writeBinaryFile(path, Value::Dictionary{{"not UTF-8", std::string("\xFF")}}));

    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"file.plist"});
}

// Names of 249-255 bytes could not be written: the temporary name added seven and passed 255.
TEST(AtomicFileNames, NamesUpToTheLimitAreWritten) {
    TemporaryFolder folder;
    for (const std::size_t length : {std::size_t(248), std::size_t(249), std::size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string path = folder.path() + "/" + std::string(length, 'n');
        EXPECT_EQ(AtomicFile::write(path, "bytes"), std::nullopt);
        EXPECT_EQ(readBytes(path), "bytes");
    }
}
