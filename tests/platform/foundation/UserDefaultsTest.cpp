#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileReplacements.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class UserDefaultsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        AtomicFile::failStepForTesting(std::nullopt);
        UserDefaults::refuseHardLinksForTesting(false);
    }

    int asides() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            count += entry.path().filename().string().starts_with("defaults.plist.unreadable") ? 1 : 0;
        return count;
    }

    TemporaryHome home;
    const std::string path = home.path() + "/defaults.plist";
};

} // namespace

TEST_F(UserDefaultsTest, ValuesPersistInABinaryPropertyList) {
    const std::uint64_t biggest = std::numeric_limits<std::uint64_t>::max();
    {
        UserDefaults defaults(path);
        defaults.setBoolForKey(true, "bool");
        defaults.setIntegerForKey(-5, "integer");
        defaults.setDoubleForKey(2.5, "double");
        EXPECT_TRUE(defaults.setObjectForKey("text", "string"));
        EXPECT_TRUE(defaults.setObjectForKey(biggest, "appearance"));
        EXPECT_TRUE(defaults.setObjectForKey(Value::Array{1, "x"}, "array"));
        EXPECT_TRUE(defaults.setObjectForKey(Value::Dictionary{{"when", Value::date(5)}}, "dictionary"));
        EXPECT_TRUE(defaults.setObjectForKey("soon gone", "removed"));
        defaults.removeObjectForKey("removed");
        EXPECT_TRUE(defaults.setObjectForKey("soon gone", "set to none"));
        EXPECT_TRUE(defaults.setObjectForKey(Value(), "set to none"));
    }
    EXPECT_TRUE(readBytes(path).starts_with("bplist00"));

    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey("bool"));
    EXPECT_EQ(defaults.integerForKey("integer"), -5);
    EXPECT_EQ(defaults.doubleForKey("double"), 2.5);
    EXPECT_EQ(defaults.stringForKey("string"), "text");
    EXPECT_EQ(defaults.objectForKey("appearance").kind(), Value::Kind::UInt);
    EXPECT_EQ(defaults.objectForKey("appearance").toUInt64(), biggest);
    EXPECT_EQ(defaults.arrayForKey("array"), (Value::Array{1, "x"}));
    EXPECT_EQ(defaults.dictionaryForKey("dictionary"), (Value::Dictionary{{"when", Value::date(5)}}));
    EXPECT_TRUE(defaults.objectForKey("removed").isNone());
    EXPECT_TRUE(defaults.objectForKey("set to none").isNone());

    EXPECT_EQ(defaults.stringForKey("integer"), std::nullopt);
    EXPECT_EQ(defaults.arrayForKey("string"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_FALSE(defaults.boolForKey("string"));
}

// A 1 MiB file holding one 1 MiB data value under a hundred keys was read as a hundred copies, and
// every save wrote each copy out again: a few thousand keys made gigabytes and ended the app at
// start. Such a file is refused, kept aside by the next save, which writes only what was set.
TEST_F(UserDefaultsTest, AFileNamingOneLongValueUnderManyKeysIsKeptAsideUnread) {
    writeBytes(path, keysReferringToOneObject(100, longObject(0x40, 1 << 20)));
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.objectForKey("k0").isNone());
    EXPECT_TRUE(defaults.setObjectForKey("mine", "own"));
    EXPECT_EQ(asides(), 1);
    EXPECT_LT(std::filesystem::file_size(path), 1000u);
    EXPECT_EQ(UserDefaults(path).stringForKey("own"), "mine");
}

TEST_F(UserDefaultsTest, ClearRemovesEveryStoredKeyAndKeepsTheRegisteredOnes) {
    UserDefaults defaults(path);
    defaults.setObjectForKey("mine", "own");
    {
        UserDefaults other(path); // another process's instance on the same file
        other.setObjectForKey("theirs", "foreign");
    }
    defaults.registerDefaults({{"own", Value("registered")}});
    std::vector<Value> seen;
    defaults.addObserver("own", [&](const Value& value) { seen.push_back(value); });

    defaults.clear();
    EXPECT_EQ(defaults.stringForKey("own"), "registered");
    EXPECT_EQ(seen, std::vector<Value>{Value("registered")});
    UserDefaults reread(path);
    EXPECT_TRUE(reread.objectForKey("own").isNone());
    EXPECT_TRUE(reread.objectForKey("foreign").isNone());

    defaults.setObjectForKey("again", "own");
    EXPECT_EQ(UserDefaults(path).stringForKey("own"), "again");
}

TEST_F(UserDefaultsTest, UnstorableValueIsRefused) {
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.setObjectForKey(Value::Array{std::string("\xFF")}, "bad"));
    EXPECT_TRUE(defaults.objectForKey("bad").isNone());
}

// An entry that encoded alone but not inside the file (a key that is not UTF-8, an array one level
// short of the depth limit) was taken, and from then on every save failed and lost all changes.
TEST_F(UserDefaultsTest, EntryTheFileCannotHoldIsRefusedAndLaterChangesAreSaved) {
    Value deep = Value::Array{};
    for (int i = 0; i < 512; ++i)
        deep = Value::Array{deep};
    ASSERT_FALSE(PropertyList::encodeBinary(deep).error) << "the array alone is storable";

    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.setObjectForKey(deep, "deep"));
    EXPECT_FALSE(defaults.setObjectForKey(1, "name\xff"));
    defaults.setIntegerForKey(2, "name\xff");
    defaults.setBoolForKey(true, "bad\xfe");
    EXPECT_TRUE(defaults.objectForKey("deep").isNone());
    EXPECT_TRUE(defaults.objectForKey("name\xff").isNone());

    defaults.setIntegerForKey(3, "later");
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("later"), 3);
}

// A FIFO in place of the file made start-up wait for a writer for ever.
TEST_F(UserDefaultsTest, PathThatIsNoRegularFileIsAnErrorNotAWait) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    UserDefaults defaults(path);
    defaults.setIntegerForKey(1, "kept pending");
    const std::optional<ZKError> error = defaults.synchronize();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("not a regular file"), std::string::npos) << error->message;
    EXPECT_EQ(defaults.integerForKey("kept pending"), 1);
}

// On a full disk each failing save of a damaged file set aside one more hard link, until the names
// ran out and saving failed for good.
TEST_F(UserDefaultsTest, DamagedFileOnAFullDiskIsKeptOnceAndSavingResumes) {
    writeBytes(path, "garbage");
    UserDefaults defaults(path);
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    for (int i = 0; i < 1005; ++i)
        defaults.setIntegerForKey(i, "count");
    AtomicFile::failStepForTesting(std::nullopt);

    EXPECT_EQ(asides(), 1);
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 1004);
    EXPECT_EQ(readBytes(path + ".unreadable"), "garbage");
}

// A defaults file reached through a symbolic link (kept with the user's dotfiles) is linked as the
// link itself, which was then compared with the file it points to: each failing save kept one more
// copy, until the names ran out and saving failed for good.
TEST_F(UserDefaultsTest, DamagedFileBehindASymbolicLinkIsKeptOnce) {
    writeBytes(home.path() + "/dotfiles.plist", "garbage");
    std::filesystem::create_symlink(home.path() + "/dotfiles.plist", path);
    UserDefaults defaults(path);
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    for (int i = 0; i < 3; ++i)
        defaults.setIntegerForKey(i, "count");
    AtomicFile::failStepForTesting(std::nullopt);

    EXPECT_EQ(asides(), 1);
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 2);
    EXPECT_EQ(readBytes(path + ".unreadable"), "garbage");
}

// The damaged file was kept aside by a hard link only: where the file system refuses them (vfat,
// exFAT, some FUSE) every save failed, and each later change was lost at the next start.
TEST_F(UserDefaultsTest, DamagedFileWhereHardLinksAreRefusedIsMovedAsideAndSavingResumes) {
    writeBytes(path, "garbage");
    UserDefaults::refuseHardLinksForTesting(true);
    UserDefaults defaults(path);
    AtomicFile::failStepForTesting(AtomicFile::Step::Write);
    for (int i = 0; i < 3; ++i)
        defaults.setIntegerForKey(i, "count");
    EXPECT_EQ(readBytes(path), "garbage") << "a failed save puts the damaged file back";
    AtomicFile::failStepForTesting(std::nullopt);

    defaults.setIntegerForKey(7, "count");
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 7);
    EXPECT_EQ(readBytes(path + ".unreadable"), "garbage");
    EXPECT_EQ(asides(), 1);
}

// Without hard links the damaged file was moved back after any failed save, also when only the
// folder's flush failed after the new file had replaced it: the good file was lost again.
TEST_F(UserDefaultsTest, SaveThatFailsAfterItsRenameKeepsTheNewFileWhereHardLinksAreRefused) {
    writeBytes(path, "garbage");
    UserDefaults::refuseHardLinksForTesting(true);
    UserDefaults defaults(path);
    AtomicFile::failStepForTesting(AtomicFile::Step::SyncFolder);
    defaults.setIntegerForKey(5, "count");
    AtomicFile::failStepForTesting(std::nullopt);

    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 5);
    EXPECT_EQ(readBytes(path + ".unreadable"), "garbage");
}

// A sparse 1 TiB defaults file made the reader reserve 1 TiB: std::bad_alloc escaped the
// constructor, and every start aborted.
TEST_F(UserDefaultsTest, FileOverTheSizeCapIsDamagedAndKeptAside) {
    constexpr std::uintmax_t kHuge = std::uintmax_t(1) << 40;
    writeBytes(path, "");
    std::filesystem::resize_file(path, kHuge); // sparse: it takes no room
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.objectForKey("count").isNone());
    defaults.setIntegerForKey(1, "count");
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 1);
    EXPECT_EQ(std::filesystem::file_size(path + ".unreadable"), kHuge);
}

TEST_F(UserDefaultsTest, TwoInstancesOnOneFileSeeEachOthersWritesAfterSynchronize) {
    UserDefaults a(path), b(path);
    a.setObjectForKey("from a", "x");
    EXPECT_TRUE(b.objectForKey("x").isNone());
    EXPECT_EQ(b.synchronize(), std::nullopt);
    EXPECT_EQ(b.stringForKey("x"), "from a");

    b.setObjectForKey("from b", "x");
    b.setIntegerForKey(2, "y");
    EXPECT_EQ(a.synchronize(), std::nullopt);
    EXPECT_EQ(a.stringForKey("x"), "from b");
    EXPECT_EQ(a.integerForKey("y"), 2);

    a.removeObjectForKey("x");
    b.synchronize();
    EXPECT_TRUE(b.objectForKey("x").isNone());
    EXPECT_EQ(b.integerForKey("y"), 2);
}

TEST_F(UserDefaultsTest, PendingChangesWinAndOthersKeysArePickedUp) {
    UserDefaults a(path), b(path);
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    a.setObjectForKey("a's", "shared");
    std::optional<ZKError> error = a.synchronize();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(path), std::string::npos) << error->message;
    EXPECT_EQ(a.stringForKey("shared"), "a's"); // kept in memory while it cannot be saved
    AtomicFile::failStepForTesting(std::nullopt);

    b.setObjectForKey("b's", "shared");
    b.setObjectForKey("b's", "other");
    EXPECT_EQ(a.synchronize(), std::nullopt);
    EXPECT_EQ(a.stringForKey("shared"), "a's");
    EXPECT_EQ(a.stringForKey("other"), "b's");

    UserDefaults fresh(path);
    EXPECT_EQ(fresh.stringForKey("shared"), "a's");
    EXPECT_EQ(fresh.stringForKey("other"), "b's");
}

// Several keys set on one event were saved one by one, each save flushing the file and its folder.
// A batch saves them once, at its end, whatever ends it; only its own thread waits for that end.
TEST_F(UserDefaultsTest, ABatchSavesItsChangesInOneWriteWhenItEnds) {
    UserDefaults defaults(path);
    FileReplacements saves(path);
    EXPECT_EQ(defaults.performBatch([&] {
        defaults.setIntegerForKey(1, "gone");
        defaults.performBatch([&] { defaults.setObjectForKey("text", "kept"); });
        EXPECT_EQ(defaults.synchronize(), std::nullopt);
        defaults.removeObjectForKey("gone");
        defaults.setBoolForKey(true, "flag");
        EXPECT_EQ(defaults.stringForKey("kept"), "text");
        EXPECT_EQ(saves.take(), 0);
        EXPECT_FALSE(UserDefaults(path).boolForKey("flag"));
    }),
              std::nullopt);
    EXPECT_EQ(saves.take(), 1);
    {
        UserDefaults reread(path);
        EXPECT_EQ(reread.stringForKey("kept"), "text");
        EXPECT_TRUE(reread.boolForKey("flag"));
        EXPECT_TRUE(reread.objectForKey("gone").isNone());
    }

    EXPECT_THROW(defaults.performBatch([&] {
        defaults.setIntegerForKey(2, "before the throw");
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(saves.take(), 1);
    EXPECT_EQ(UserDefaults(path).integerForKey("before the throw"), 2);

    defaults.performBatch([&] {
        std::thread([&] { defaults.setIntegerForKey(3, "from another thread"); }).join();
        EXPECT_EQ(saves.take(), 1);
        EXPECT_EQ(UserDefaults(path).integerForKey("from another thread"), 3);
    });

    // A save that fails at the end is reported, and the changes wait for the next one.
    AtomicFile::failStepForTesting(AtomicFile::Step::Rename);
    EXPECT_TRUE(defaults.performBatch([&] { defaults.setIntegerForKey(4, "late"); }));
    AtomicFile::failStepForTesting(std::nullopt);
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integerForKey("late"), 4);
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNoKey) {
    const int threads = 4, keysPerThread = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            UserDefaults defaults(path);
            for (int k = 0; k < keysPerThread; ++k)
                defaults.setIntegerForKey(t * 1000 + k, "key " + std::to_string(t) + "/" + std::to_string(k));
        });
    }
    // Writers that share one instance are serialised by its mutex instead of the file lock.
    UserDefaults shared(path);
    std::thread first([&] {
        for (int k = 0; k < keysPerThread; ++k)
            shared.setBoolForKey(true, "s1/" + std::to_string(k));
    });
    std::thread second([&] {
        for (int k = 0; k < keysPerThread; ++k)
            shared.setBoolForKey(true, "s2/" + std::to_string(k));
    });
    for (auto& writer : writers)
        writer.join();
    first.join();
    second.join();

    UserDefaults check(path);
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < keysPerThread; ++k)
            EXPECT_EQ(check.integerForKey("key " + std::to_string(t) + "/" + std::to_string(k)),
                      t * 1000 + k);
    for (int k = 0; k < keysPerThread; ++k) {
        EXPECT_TRUE(check.boolForKey("s1/" + std::to_string(k)));
        EXPECT_TRUE(check.boolForKey("s2/" + std::to_string(k)));
    }
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptAsideBeforeItIsReplaced) {
    UserDefaults earlier(path);
    earlier.setIntegerForKey(1, "known before");
    writeBytes(path, "garbage");

    UserDefaults defaults(path);
    std::optional<ZKError> error = defaults.synchronize();
    ASSERT_TRUE(error);
    earlier.setIntegerForKey(2, "new");

    EXPECT_EQ(readBytes(path + ".unreadable"), "garbage");
    UserDefaults fresh(path);
    EXPECT_EQ(fresh.integerForKey("known before"), 1);
    EXPECT_EQ(fresh.integerForKey("new"), 2);
}

TEST_F(UserDefaultsTest, StandardAndSuiteDomainsLiveWherePathsSays) {
    EXPECT_EQ(UserDefaults::standard().path(), Paths::userDefaultsFile());
    EXPECT_EQ(UserDefaults::suite("group.example").path(), Paths::suiteDefaultsFile("group.example"));
    EXPECT_EQ(&UserDefaults::suite("group.example"), &UserDefaults::suite("group.example"));

    UserDefaults::suite("group.example").setIntegerForKey(2, "as_app_appearance");
    EXPECT_EQ(UserDefaults(Paths::suiteDefaultsFile("group.example")).integerForKey("as_app_appearance"), 2);
    UserDefaults::standard().setIntegerForKey(1, "as_app_appearance");
    EXPECT_EQ(UserDefaults(Paths::userDefaultsFile()).integerForKey("as_app_appearance"), 1);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerForMissingKeysAndAreNeverSaved) {
    {
        UserDefaults defaults(path);
        defaults.registerDefaults({{"enabled", true}, {"name", "registered"}});
        defaults.setObjectForKey("stored", "name");
        EXPECT_TRUE(defaults.boolForKey("enabled"));
        EXPECT_EQ(defaults.stringForKey("name"), "stored");
        defaults.setBoolForKey(false, "enabled");
        EXPECT_FALSE(defaults.boolForKey("enabled"));
        defaults.removeObjectForKey("enabled");
        EXPECT_TRUE(defaults.boolForKey("enabled"));
    }
    UserDefaults reread(path);
    EXPECT_TRUE(reread.objectForKey("enabled").isNone());
    EXPECT_EQ(reread.stringForKey("name"), "stored");
}

TEST_F(UserDefaultsTest, ObserversHearEachChangeOfTheAnswerFromAnyRoute) {
    UserDefaults defaults(path);
    UserDefaults other(path);
    std::vector<std::string> heard;
    const auto token = defaults.addObserver(
        "key", [&](const Value& value) { heard.push_back(value.isNone() ? "none" : value.text()); }, true);
    defaults.addObserver("elsewhere", [&](const Value&) { heard.push_back("elsewhere"); });

    defaults.registerDefaults({{"key", "registered"}});
    defaults.setObjectForKey("set", "key");
    defaults.setObjectForKey("set", "key"); // the same answer: not a change
    defaults.removeObjectForKey("key");     // back to the registered one
    other.setObjectForKey("from another instance", "key");
    EXPECT_EQ(heard.size(), 4u); // read in only by synchronize
    EXPECT_FALSE(defaults.synchronize());
    defaults.removeObserver(token);
    defaults.setObjectForKey("unheard", "key");

    EXPECT_EQ(heard,
              (std::vector<std::string>{"none", "registered", "set", "registered", "from another instance"}));
}

TEST_F(UserDefaultsTest, AnObserverMayChangeTheDefaultsItObserves) {
    UserDefaults defaults(path);
    int calls = 0;
    defaults.addObserver("count", [&](const Value& value) {
        ++calls;
        if (value.toInt64() < 3) defaults.setIntegerForKey(value.toInt64() + 1, "count");
    });
    defaults.setIntegerForKey(1, "count");
    EXPECT_EQ(defaults.integerForKey("count"), 3);
    EXPECT_EQ(calls, 3);
}

TEST_F(UserDefaultsTest, AnObserverRemovedDuringANotificationIsNotCalledAfterwards) {
    // A handler removed by an earlier handler of the same change was still called, so an owner
    // that had just removed its observer (and gone) was called back.
    UserDefaults defaults(path);
    std::vector<std::string> heard;
    UserDefaults::ObserverToken second = 0;
    defaults.addObserver("key", [&](const Value&) {
        heard.push_back("first");
        defaults.removeObserver(second);
    });
    second = defaults.addObserver("key", [&](const Value&) { heard.push_back("second"); });
    defaults.setObjectForKey("changed", "key");
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

TEST_F(UserDefaultsTest, AChangeMadeByAnObserverIsTheLastAnswerEveryObserverHears) {
    // When the first observer changed the key again, the second heard the newer answer and then
    // the older one, and was left holding a value the defaults no longer had.
    UserDefaults defaults(path);
    std::vector<std::int64_t> heard;
    defaults.addObserver("key", [&](const Value& value) {
        if (value.toInt64() == 1) defaults.setIntegerForKey(2, "key");
    });
    defaults.addObserver("key", [&](const Value& value) { heard.push_back(value.toInt64()); });
    defaults.setIntegerForKey(1, "key");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 2);
    EXPECT_EQ(heard, std::vector<std::int64_t>{2});
}
