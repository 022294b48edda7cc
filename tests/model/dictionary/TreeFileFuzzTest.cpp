#include "model/ZKTreeItemPlistFile.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// A tree of every value kind, a few levels deep, with held items along the way.
ZKTreeItemPtr fuzzTree() {
    auto root = kindsTree();
    for (int i = 0; i < 3; ++i) {
        auto group = kindsTree();
        group->setID("g" + std::to_string(i));
        group->setNote("note " + std::to_string(i));
        group->childWithId("a")->setIsGroup(true);
        group->childWithId("a")->addChild(record("deep" + std::to_string(i)));
        root->addChild(group);
    }
    return root;
}

// Fixed unless TRELLUNE_FUZZ_SEED names one (or "random"), so that CI judges the same files each run.
unsigned fuzzSeed() {
    const char* seed = std::getenv("TRELLUNE_FUZZ_SEED");
    if (!seed) return 20261214u;
    if (std::string(seed) == "random") return unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    return unsigned(std::strtoul(seed, nullptr, 10));
}

// Where the objects of a binary property list end: the offset table's start, in the trailer.
std::size_t objectAreaEnd(const std::string& bytes) {
    std::size_t end = 0;
    for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        end = end << 8 | std::uint8_t(bytes[i]);
    return end;
}

// Every other copy gets one changed byte among the objects, which mostly still parses and so
// feeds values of wrong types and broken references to the tree. The others get one to eight
// changes anywhere: bytes flipped, overwritten or set to a boundary value, a cut, a repeated
// stretch or a removed stretch.
std::string corrupt(std::string bytes, std::mt19937& random) {
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    if (pick(1) == 0) {
        const std::size_t at = 8 + pick(objectAreaEnd(bytes) - 9);
        bytes[at] = pick(1) ? char(bytes[at] ^ (1 << pick(7))) : char(pick(255));
        return bytes;
    }
    const std::size_t changes = 1 + pick(7);
    for (std::size_t i = 0; i < changes && !bytes.empty(); ++i) {
        const std::size_t at = pick(bytes.size() - 1);
        switch (pick(5)) {
        case 0:
            bytes[at] = char(bytes[at] ^ (1 << pick(7)));
            break;
        case 1:
            bytes[at] = char(pick(255));
            break;
        case 2:
            bytes[at] = "\x00\x0f\x7f\x80\xff"[pick(4)];
            break;
        case 3:
            bytes.resize(at);
            break;
        case 4:
            bytes.insert(at, bytes.substr(pick(bytes.size() - 1), pick(64)));
            break;
        default:
            bytes.erase(at, pick(64));
            break;
        }
    }
    return bytes;
}

TEST(TreeFileFuzzTest, CorruptedTreeFilesNeverCrashTheReader) {
    const unsigned seed = fuzzSeed();
    std::cout << "fuzz seed " << seed << " (rerun with TRELLUNE_FUZZ_SEED=" << seed << ")\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    TemporaryFolder folder;
    ASSERT_FALSE(ZKTreeItemPlistFile::saveToFile(*fuzzTree(), "tree", folder.path()));
    const std::string original = readBytes(folder.path() + "/tree.plist");
    std::mt19937 random(seed);
    LogCapture log; // keeps the log quiet and exercises its formatting
    int read = 0;
    for (int i = 0; i < 3000; ++i) {
        writeBytes(folder.path() + "/tree.plist", corrupt(original, random));
        std::optional<ZKError> error;
        ZKTreeItemPtr item = ZKTreeItemPlistFile::itemWithFileName("tree", folder.path(), &error);
        EXPECT_TRUE(item || error);
        // The reader that goes item by item takes and refuses the same files, and reads the same tree.
        const ZKTreeItemPlistFile::ItemRead streamed =
            ZKTreeItemPlistFile::readItem("tree", folder.path(), ZKTreeItem::treeItemClass());
        EXPECT_EQ(bool(streamed.item), bool(item)) << "file " << i;
        if (item && streamed.item) {
            EXPECT_EQ(storedFormMaskingFreshIds(*streamed.item), storedFormMaskingFreshIds(*item)) << "file " << i;
        }
        if (item) {
            ++read;
            // What was read is a consistent tree that can be written again.
            item->validate(true);
            (void)ZKTreeItemDictionary::toDictionary(*item);
        }
        auto existing = kindsTree();
        ZKTreeItemPlistFile::configureWithFile(*existing, "tree", folder.path());
        log.lines.clear();
    }
    std::cout << read << " of 3000 corrupted files still held a tree\n";
}

} // namespace
