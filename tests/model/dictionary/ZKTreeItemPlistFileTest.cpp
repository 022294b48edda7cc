/*
 * Checks how item trees and plain dictionaries are saved to and read from property list files, and
 * how file names and folders are put together. Tests that touch files use a fixture with its own
 * temporary home; the two that only compute names do without it. Three outcomes are kept apart
 * throughout: a usable file gives an item, a missing file gives neither item nor error, and an
 * unusable file gives an error. Binary output is also read by Python's plistlib, so a mistake
 * shared by writer and reader would still show.
 */
#include "model/ZKTreeItemPlistFile.h"

#include "model/StorageNames.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "tests/model/dictionary/KindsItem.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace ZKTreeItemPlistFile;

namespace {

class ZKTreeItemPlistFileTest : public ::testing::Test {
  protected:
    // The failing step is global state. Clearing it here covers a test that stops early at an
    // assertion, which would otherwise make writes fail in the tests that follow.
    void TearDown() override { AtomicFile::failStepForTesting(std::nullopt); }

    std::string path(const std::string& name) const {
        return PlistFile::plistFullPathWithPath(home.path(), name);
    }

    // The test framework builds a new fixture object for each test, so files saved under the same
    // name, such as "tree", do not meet.
    TemporaryHome home;
};

// Runs Python's plistlib on the file: one line per item (its id and sorted keys, children and held
// items after it), then the values of the kinds our codec writes specially.
std::string plistlibView(const std::string& file) {
    // The script is passed to the shell inside double quotes and the file name inside single
    // quotes. The script must therefore stay free of double quotes, dollar signs and backticks,
    // and the path free of single quotes.
    const std::string script = R"(
import plistlib, sys
root = plistlib.load(open(sys.argv[1], 'rb'))
def walk(d):
    print(d['id'] + ': ' + ','.join(sorted(d)))
    for c in d['children']: walk(c)
    for k in sorted(d):
        if isinstance(d[k], dict) and 'className' in d[k]: walk(d[k])
walk(root)
print(root['big'], root['count'], root['when'].isoformat(), root['payload']['data'].hex(), root['payload']['list'])
)";
    // If the pipe cannot be opened the pointer is null, the loop is skipped and pclose is not
    // called. The result is then an empty string, which fails the comparison in the test without a
    // crash.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen(("python3 -c \"" + script + "\" '" + file + "'").c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    // A line longer than the buffer arrives in several pieces, and appending them restores it.
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

TEST_F(ZKTreeItemPlistFileTest, TreeRoundTripsThroughABinaryFileThatPlistlibReads) {
    auto root = kindsTree();
    ASSERT_FALSE(saveToFile(*root, "tree", home.path()));
    EXPECT_EQ(readBytes(path("tree")).substr(0, 8), "bplist00");

    auto read = itemWithFileName<KindsItem>("tree", home.path());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*root));
    EXPECT_EQ(render(*read), "root(a,b)");

    // The walk prints children before held items, hence root, a, b, held. The payload is a
    // dictionary too, but it has no className and so is not walked. The last line covers the full
    // unsigned range, a negative integer, a date with a fraction, raw bytes and a mixed list.
    EXPECT_EQ(plistlibView(path("tree")),
              "root: big,children,className,count,flag,held,id,isExpanded,isGroup,label,payload,ratio,when\n"
              "a: children,className,id,isExpanded,isGroup,number,text\n"
              "b: children,className,id,isExpanded,isGroup,number\n"
              "held: children,className,id,isExpanded,isGroup,number,text\n"
              "18446744073709551615 -42 2023-11-14T22:13:20.500000 0001feff [1, 'two', 3.0, False]\n");
}

TEST_F(ZKTreeItemPlistFileTest, DefaultFolderIsDocuments) {
    auto item = record("x");
    ASSERT_FALSE(saveToFile(*item, "x"));
    EXPECT_TRUE(std::filesystem::exists(Paths::documents() + "/x.plist"));
    EXPECT_TRUE(itemWithFileName("x")->isEqual(*item));
    EXPECT_TRUE(PlistFile::doesPlistWithFileNameExist("x", Paths::documents()));
    EXPECT_FALSE(PlistFile::doesPlistWithFileNameExist("y", Paths::documents()));
    // An empty folder is not a shorthand for Documents here; only leaving out the argument of the
    // save and read calls selects it.
    EXPECT_FALSE(PlistFile::doesPlistWithFileNameExist("x", ""));

    LogCapture log;
    ASSERT_FALSE(PlistFile::saveToPLISTFile(Value(Value::Dictionary{{"k", 1}}), "plain"));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // text has to equal the logged message letter by letter.
    EXPECT_EQ(log.lines.at(0).rfind("WARNING:Better use metod", 0), 0u);
    auto read = PlistFile::dictionaryWithPLISTFile("plain");
    EXPECT_EQ(read.value, Value(Value::Dictionary{{"k", 1}}));
}

TEST(PlistFileTest, PathsJoinFolderAndNameAsPathComponents) {
    // Regression: the folder and name were joined with a bare "/", so an empty folder gave a path
    // in the file-system root ("/x.plist"), where a save run as root wrote its file.
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"", "x", "x.plist"},   {"/a/b", "x", "/a/b/x.plist"}, {"/a/b/", "x", "/a/b/x.plist"},
        {"/", "x", "/x.plist"}, {"rel", "x", "rel/x.plist"},   {"/a", "/x", "/a/x.plist"},
    };
    // Exactly one slash separates the parts: a trailing one on the folder or a leading one on the
    // name is not doubled, so "/a" and "/x" give /a/x.plist. An empty folder adds none, which
    // keeps the result relative.
    for (const auto& c : cases)
        EXPECT_EQ(PlistFile::plistFullPathWithPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

TEST_F(ZKTreeItemPlistFileTest, XmlPropertyListsAreRead) {
    writeBytes(path("xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>className</key><string>KindsItem</string>
  <key>id</key><string>x1</string>
  <key>count</key><integer>12</integer>
  <key>when</key><date>2024-03-05T10:00:00Z</date>
  <key>children</key><array>
    <dict><key>className</key><string>RecordItem</string><key>id</key><string>c1</string>
          <key>text</key><string>child</string><key>children</key><array/></dict>
  </array>
</dict></plist>)");
    auto item = itemWithFileName<KindsItem>("xml", home.path());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ID(), "x1");
    EXPECT_EQ(item->count(), 12);
    // Midnight UTC of that day is 1709596800, and ten hours add 36000 seconds, which gives
    // 1709632800.
    EXPECT_EQ(item->when().secondsSince1970, 1709632800);
    EXPECT_EQ(render(*item), "x1(c1)");
}

TEST_F(ZKTreeItemPlistFileTest, MissingFilesAreToldFromFilesThatCannotBeUsed) {
    ASSERT_FALSE(saveToFile(*kindsTree(), "good", home.path()));
    const std::string good = readBytes(path("good"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A few bytes an item: 200,000 references to one empty dictionary would each make an item.
    const std::string listedPastTheBudget =
        handMade({"\xD1\x01\x02", std::string(1, '\x58') + "children",
                  "\xAF\x12" + bigEndian(200'000, 4) + std::string(200'000, '\x03'), "\xD0"});
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"no trailer", good.substr(0, good.size() - 1)},
        {"text", "hello"},
        {"array root", PropertyList::encodeBinary(Value(Value::Array{1, 2})).bytes},
        {"items past the budget", listedPastTheBudget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.bytes);
        // Starts empty for each case, so a set error can only come from this read.
        std::optional<ZKError> error;
        EXPECT_FALSE(itemWithFileName(c.name, home.path(), &error));
        EXPECT_TRUE(error);
        const ItemRead read = readItem(c.name, home.path(), KindsItem::treeItemClass());
        EXPECT_FALSE(read.item);
        EXPECT_TRUE(read.error);
        // The same bytes are refused when given as data, so the limits and checks do not depend on
        // coming through a file.
        EXPECT_FALSE(ZKTreeItemDictionary::itemWithData(Value::Data(c.bytes.begin(), c.bytes.end())));

        auto item = kindsTree();
        item->setCount(1);
        // A damaged file both reports an error and resets the item: its children go and count
        // becomes its default 5, not the 1 set above. Callers that want to keep the old state must
        // read first and configure afterwards.
        EXPECT_TRUE(configureWithFile(*item, c.name, home.path()));
        EXPECT_EQ(item->totalChildsCount(), 0u);
        EXPECT_EQ(item->count(), 5);
    }
    // A folder in the file's place cannot be read.
    std::filesystem::create_directory(path("folder"));
    std::optional<ZKError> error;
    EXPECT_FALSE(itemWithFileName("folder", home.path(), &error));
    ASSERT_TRUE(error);
    // The domain shows that reading failed, as opposed to the content being rejected.
    EXPECT_EQ(error->domain, "File");

    // A missing file: no item and no error; configuring from it gives defaults.
    error.reset();
    // The optional had to be cleared first, as it held the folder's error, and this call is
    // expected to leave it empty.
    EXPECT_FALSE(itemWithFileName("missing", home.path(), &error));
    EXPECT_FALSE(error);
    auto item = kindsTree();
    EXPECT_FALSE(configureWithFile(*item, "missing", home.path()));
    EXPECT_EQ(item->totalChildsCount(), 0u);
}

// Sharing one long payload took the reader's count close to its budget, and the items made of the
// entries then passed it: a tree of tasks sharing one note could not be read back.
TEST_F(ZKTreeItemPlistFileTest, ATreeOfManyItemsSharingALongValueReadsBack) {
    auto root = kindsTree();
    // The items share one text object. Counted separately for each, the payloads would come to
    // 60,000 × 2,000 = 120 million characters.
    const Value shared = Value::sharedText(std::make_shared<const std::string>(2000, 'n'));
    constexpr int kItems = 60'000;
    for (int i = 0; i < kItems; ++i) {
        auto item = ZKTreeItem::create<KindsItem>();
        // Numeric ids are distinct and cannot clash with root, a, b or held, so no id needs repair
        // when the tree is read.
        item->setID(std::to_string(i));
        item->setPayload(shared);
        root->addChild(item);
    }
    ASSERT_FALSE(saveToFile(*root, "tree", home.path()));
    std::optional<ZKError> error;
    auto read = itemWithFileName<KindsItem>("tree", home.path(), &error);
    // The message is evaluated only when the assertion fails, so the empty optional is not read on
    // success.
    ASSERT_TRUE(read) << error->message;
    ASSERT_EQ(read->totalChildsCount(), std::size_t(kItems + 2));
    // The tree already had a and b, so the added items take indexes 2 to 60,001 and the last of
    // them is at kItems + 1.
    EXPECT_EQ(std::static_pointer_cast<KindsItem>(read->childAtIndex(kItems + 1))->payload(), shared);
}

TEST_F(ZKTreeItemPlistFileTest, NestingBeyondTheReadersLimitIsRefused) {
    std::string deep = "<plist>";
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    for (int i = 0; i < 600; ++i)
        deep += "</array>";
    writeBytes(path("deep"), deep + "</plist>");
    std::optional<ZKError> error;
    EXPECT_FALSE(itemWithFileName("deep", home.path(), &error));
    EXPECT_TRUE(error);

    // A tree too deep to store is refused by the writer and reported.
    ZKTreeItemPtr top = record("0");
    // Walks down the chain while top keeps all of it alive, since each parent owns its child.
    // Every item adds two levels to the stored form, its dictionary and its children list, so 300
    // items nest roughly as deep as the 600 arrays above.
    ZKTreeItemPtr last = top;
    for (int i = 1; i < 300; ++i) {
        auto next = record(std::to_string(i));
        last->setIsGroup(true);
        last->addChild(next);
        last = next;
    }
    EXPECT_TRUE(saveToFile(*top, "deep-tree", home.path()));
    // The refusal comes before anything appears at the target path, so no partial file is left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("deep-tree")));
}

TEST_F(ZKTreeItemPlistFileTest, FailedWritesAreReportedAndKeepTheOldFile) {
    ASSERT_FALSE(saveToFile(*record("old"), "tree", home.path()));
    const std::string old = readBytes(path("tree"));
    // Each step of an atomic write fails in turn. Whichever one it is, the file under the final
    // name must still hold the old bytes.
    for (auto step : {AtomicFile::Step::Open, AtomicFile::Step::Write, AtomicFile::Step::Sync,
                      AtomicFile::Step::Rename}) {
        SCOPED_TRACE(int(step));
        AtomicFile::failStepForTesting(step);
        LogCapture log;
        EXPECT_TRUE(saveToFile(*kindsTree(), "tree", home.path()));
        EXPECT_EQ(readBytes(path("tree")), old);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back().rfind("ERROR::Save plist to file", 0), 0u);
    }
    // Cleared so that the failures below come from the content and the path and not from the
    // forced step.
    AtomicFile::failStepForTesting(std::nullopt);
    auto unstorable = record("bad");
    // A lone 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so the text
    // cannot be stored.
    unstorable->setText("\xc3");
    EXPECT_TRUE(saveToFile(*unstorable, "tree", home.path()));
    EXPECT_TRUE(saveToFile(*record("x"), "tree", home.path() + "/no-such-folder"));
    EXPECT_EQ(readBytes(path("tree")), old);
    EXPECT_TRUE(PlistFile::writeToBinaryPlistFile(Value(Value::Array{"\xc3"}), path("list")));
    EXPECT_FALSE(PlistFile::writeToBinaryPlistFile(Value(Value::Array{1, "two"}), path("list")));
}

TEST_F(ZKTreeItemPlistFileTest, BundleResourcesAndData) {
    TemporaryFolder bundleFolder;
    writeBytes(
        bundleFolder.path() + "/Defaults.plist",
        PropertyList::encodeBinary(Value(Value::Dictionary{{"className", "RecordItem"}, {"id", "d"}})).bytes);
    writeBytes(bundleFolder.path() + "/List.plist", PropertyList::encodeBinary(Value(Value::Array{})).bytes);
    const Bundle bundle(bundleFolder.path());
    auto item = itemWithBundleFileName<RecordItem>("Defaults", bundle);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ID(), "d");
    // A resource whose root is a list and a resource that does not exist both give a null item;
    // this call does not tell them apart.
    EXPECT_FALSE(itemWithBundleFileName("List", bundle));
    EXPECT_FALSE(itemWithBundleFileName("Missing", bundle));

    const std::string bytes = PropertyList::encodeBinary(Value(Value::Dictionary{{"k", "v"}})).bytes;
    EXPECT_EQ(PlistFile::dictionaryWithContentsOfData(Value::Data(bytes.begin(), bytes.end())),
              Value(Value::Dictionary{{"k", "v"}}));
    EXPECT_FALSE(PlistFile::dictionaryWithContentsOfData(Value::Data{'x'}));
}

TEST(StorageNamesTest, NamesCarryTheVersionAboveTheFirst) {
    struct Case {
        long type;
        const char* suffix;
        long version;
        const char* expected;
    };
    // The version and the suffix appear together or not at all. Version 6 with ".aws" gives
    // LAST_LOADED_ITEM_v_6.aws, while versions 1 and 0 give the bare name and drop the suffix. A
    // type without a name of its own, such as 2, contributes an empty name, leaving "_v_3".
    const Case cases[] = {
        {0, ".aws", 1, "SANDBOX_ITEM"},
        {0, "", 6, "SANDBOX_ITEM_v_6"},
        {1, ".aws", 6, "LAST_LOADED_ITEM_v_6.aws"},
        {1, "", 2, "LAST_LOADED_ITEM_v_2"},
        {2, "", 3, "_v_3"},
        {1, ".aws", 0, "LAST_LOADED_ITEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(StorageNames::fileNameWithType(c.type, c.version, c.suffix), c.expected);
    }
    EXPECT_EQ(StorageNames::fileNameWithType(1), "LAST_LOADED_ITEM");
    EXPECT_EQ(StorageNames::fileNameWithType(0, 6), "SANDBOX_ITEM_v_6");
    EXPECT_EQ(StorageNames::kFirstVersionIndex, 1);
    // Pins the current version, so raising it must be done here as well.
    EXPECT_EQ(StorageNames::kCurrentVersion, 6);
}

TEST_F(ZKTreeItemPlistFileTest, StorageFilesLiveInDocuments) {
    EXPECT_EQ(StorageNames::filePathWithType(0, 6), Paths::documents() + "/SANDBOX_ITEM_v_6.plist");
    EXPECT_EQ(StorageNames::filePathWithType(1), Paths::documents() + "/LAST_LOADED_ITEM.plist");
    EXPECT_FALSE(StorageNames::doesFileExistWithType(0, 6));
    ASSERT_FALSE(saveToFile(*record("r"), StorageNames::fileNameWithType(0, 6)));
    EXPECT_TRUE(StorageNames::doesFileExistWithType(0, 6));
    // The suffix is part of the file name, so the file saved without one does not count for the
    // .aws variant of the same type and version.
    EXPECT_FALSE(StorageNames::doesFileExistWithType(0, 6, ".aws"));
}

} // namespace
