#include "bench/support/DesignScaleRoot.h"
#include "model/PlistFile.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/PropertyList.h"
#include "tasks/KTTasksList.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SeededRandom.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/root/StoredLayouts.h"
#include "timer/KTPomodorosContainer.h"

#include <gtest/gtest.h>

namespace {

class DesignScaleRoundTrip : public ::testing::Test {
  protected:
    // Saves the tree under `name` and answers the file's bytes.
    std::string save(const ZKTreeItem& root, const std::string& name) {
        EXPECT_FALSE(ZKTreeItemPlistFile::saveToFile(root, name, home.path()));
        return readBytes(PlistFile::plistFullPathWithPath(home.path(), name));
    }

    std::shared_ptr<KTLocalDataTreeItem> load(const std::string& name) {
        PropertyList::ReadResult read = PlistFile::dictionaryWithPLISTFile(name, home.path());
        if (!read.value) return nullptr;
        return std::dynamic_pointer_cast<KTLocalDataTreeItem>(ZKTreeItemDictionary::itemWithDictionary(
            *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            KTLocalDataTreeItem::treeItemClass()));
    }

    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
};

// Generated trees survive save, load and save again: the reloaded tree equals the original and
// its file is the same, byte for byte.
TEST_F(DesignScaleRoundTrip, SavedTreesReloadEqualAndSaveToTheSameBytes) {
    SeededRandom random("design-scale round trip");
    for (int round = 0; round < 4; ++round) {
        DesignScale scale{int(5 + random.below(60)), int(random.below(500)),
                          random.seed() + std::uint64_t(round)};
        SCOPED_TRACE("tasks " + std::to_string(scale.tasks) + ", records " + std::to_string(scale.records));
        const auto root = makeDesignScaleRoot(scale);
        const std::string first = save(*root, "first");
        const auto reloaded = load("first");
        ASSERT_TRUE(reloaded);
        EXPECT_TRUE(reloaded->isEqual(*root));
        EXPECT_EQ(reloaded->tasksList()->pomodorosContainer()->totalChildsCount(),
                  std::size_t(scale.records));
        EXPECT_EQ(save(*reloaded, "second"), first);
    }
}

// Regression: the background save encodes a copy of the tree, and a copy of a root read from the
// first two layouts gained the default settings child the class makes, which the tree lacked.
TEST_F(DesignScaleRoundTrip, ACopyOfEveryStoredLayoutEncodesToTheTreesBytes) {
    auto bytes = [](const ZKTreeItem& item) {
        return PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(item))).bytes;
    };
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("layout " + std::to_string(version));
        auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
        root->configureWithDictionary(StoredLayouts::layout(version), {});
        EXPECT_TRUE(bytes(*root) == bytes(*root->copy()));
    }
    const auto root = makeDesignScaleRoot({60, 800, 1});
    EXPECT_TRUE(bytes(*root) == bytes(*root->copy()));
}

// Saves write straight from the items: every stored layout and a generated tree give the bytes of
// the dictionary path, which merges and tests still use.
TEST_F(DesignScaleRoundTrip, StreamedSavesWriteTheDictionaryPathsBytes) {
    auto expectSameBytes = [](const ZKTreeItem& root) {
        const PropertyList::EncodeResult streamed = ZKTreeItemDictionary::toBinaryPropertyList(root);
        ASSERT_FALSE(streamed.error);
        EXPECT_TRUE(streamed.bytes ==
                    PropertyList::encodeBinary(Value(ZKTreeItemDictionary::toDictionary(root))).bytes);
    };
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("layout " + std::to_string(version));
        auto root = ZKTreeItem::create<KTLocalDataTreeItem>();
        root->configureWithDictionary(StoredLayouts::layout(version), {});
        expectSameBytes(*root);
    }
    expectSameBytes(*makeDesignScaleRoot({60, 800, 3}));
}

// Files are read item by item, straight from the binary property list: every stored layout and
// generated trees give the tree the dictionary gives, written back to the same bytes.
TEST_F(DesignScaleRoundTrip, FilesReadItemByItemGiveTheDictionarysTree) {
    auto expectSameTree = [&](const std::string& name) {
        const ZKTreeItemPlistFile::ItemRead read =
            ZKTreeItemPlistFile::readItem(name, home.path(), KTLocalDataTreeItem::treeItemClass());
        ASSERT_FALSE(read.error);
        const auto expected = load(name);
        ASSERT_TRUE(read.item && expected);
        // The first layout's records get fresh parent ids on every read.
        EXPECT_EQ(storedFormMaskingFreshIds(*read.item), storedFormMaskingFreshIds(*expected));
        const PropertyList::ReadResult stored = PlistFile::dictionaryWithPLISTFile(name, home.path());
        EXPECT_EQ(read.storedItems, ZKTreeItemDictionary::storedItemCount(*stored.value));
        EXPECT_TRUE(read.rootValues["versionNumber"] == (*stored.value)["versionNumber"]);
    };
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("layout " + std::to_string(version));
        const std::string name = "layout" + std::to_string(version);
        ASSERT_FALSE(PlistFile::saveToPLISTFile(StoredLayouts::layout(version), name, home.path()));
        expectSameTree(name);
    }
    SeededRandom random("items read from the file");
    for (int round = 0; round < 3; ++round) {
        const DesignScale scale{int(5 + random.below(60)), int(random.below(500)), random.seed() + std::uint64_t(round)};
        save(*makeDesignScaleRoot(scale), "generated");
        expectSameTree("generated");
    }
}

// The benches compare runs: one seed gives one tree, up to the ids the tags container draws.
TEST_F(DesignScaleRoundTrip, OneSeedGivesOneTree) {
    const DesignScale scale{30, 200, 7};
    EXPECT_TRUE(makeDesignScaleRoot(scale)->isEqual(*makeDesignScaleRoot(scale), true, false));
}

} // namespace
