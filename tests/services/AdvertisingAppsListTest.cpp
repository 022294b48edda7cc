/*
 * Writes small binary property lists into a temporary folder, reads them back through
 * ZKAdvertisingPackageList and checks what a ZKAdvertisingAppsList makes of them. entry() and
 * writeList() build the input, read() accepts or refuses the whole file, and configure() drops the
 * running application's own entries and shuffles the rest. The random source is passed in as a
 * function, so the tests fix the draws and can expect an exact order. The last test needs no file:
 * it asks single apps for their icon path and store address.
 */
#include "services/ZKAdvertisingAppsList.h"

#include "platform/foundation/PropertyList.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// Given to the list as the running application; an entry carrying it under the mac or the iOS key
// counts as that application itself.
constexpr const char* kBundle = "com.ombrelyn.kettledesk";

Value entry(const std::string& title, const std::string& macBundleId = "", const std::string& iOSBundleId = "",
            const std::string& className = "ZKAdvertisingApp") {
    Value::Dictionary item;
    item["className"] = className;
    item["id"] = title;
    item["children"] = Value::Array{};
    item["title"] = title;
    item["iconName"] = title;
    item["macAppStoreId"] = "id-" + title;
    // An empty identifier leaves its key out, so the entry reads as having none.
    if (!macBundleId.empty()) item["macBundleId"] = macBundleId;
    if (!iOSBundleId.empty()) item["iOSBundleIdentifier"] = iOSBundleId;
    return item;
}

// The file name is fixed, so a second call with the same folder overwrites the first list; read
// one before writing the next.
std::string writeList(const TemporaryFolder& folder, Value::Array children,
                      const std::string& className = "ZKAdvertisingAppsList") {
    Value::Dictionary root;
    root["className"] = className;
    root["id"] = "ZKAdvertisingAppsListID";
    root["version"] = 7;
    root["children"] = std::move(children);
    const std::string path = folder.path() + "/AdvertisingAppsList.plist";
    // The write's result converts to false when it succeeds.
    EXPECT_FALSE(PropertyList::writeBinaryFile(path, Value(root)));
    return path;
}

// Joins with single spaces, so the expected strings are unambiguous only for titles without
// spaces.
std::string titles(const ZKAdvertisingAppsList& list) {
    std::string text;
    for (std::size_t index = 0; index < list.appsCount(); ++index)
        text += (text.empty() ? "" : " ") + list.appAtIndex(index).title;
    return text;
}

} // namespace

TEST(AdvertisingAppsListTest, ShowsEveryOtherAppShuffledAndNeverTheRunningOne) {
    TemporaryFolder folder;
    // One own entry matches by its mac identifier and one by its iOS identifier. Both go before
    // the shuffle, which is why the first draw is among 3 and not 5.
    const std::string path = writeList(folder, {entry("a"), entry("self-mac", kBundle), entry("b"),
                                                entry("self-ios", "", kBundle), entry("c")});
    auto read = ZKAdvertisingPackageList::read(path);
    ASSERT_TRUE(read.list) << read.error->message;
    EXPECT_EQ(read.list->version, 7u);

    // Always drawing the last candidate reverses nothing but rotates: a b c -> c a b.
    std::vector<std::size_t> draws;
    ZKAdvertisingAppsList list(kBundle, [&](std::size_t n) {
        draws.push_back(n);
        return n - 1;
    });
    list.configure(*read.list);
    // Swapping the drawn entry into the next place gives this order: drawing the last of a b c
    // gives c b a, then the last of b a gives c a b. Taking entries out one by one would give c b
    // a instead.
    EXPECT_EQ(titles(list), "c a b");
    EXPECT_EQ(draws, (std::vector<std::size_t>{3, 2, 1}));
    EXPECT_EQ(list.version(), 7u);

    // Drawing 0 leaves each entry in its place, and under another identifier the two self entries
    // are ordinary ones, so five titles come back in file order.
    ZKAdvertisingAppsList unshuffled("com.maker.other", [](std::size_t) { return 0; });
    unshuffled.configure(*read.list);
    EXPECT_EQ(titles(unshuffled), "a self-mac b self-ios c");
}

TEST(AdvertisingAppsListTest, AListNamingAnyOtherClassOrUnreadableIsRefusedWhole) {
    TemporaryFolder folder;
    EXPECT_FALSE(ZKAdvertisingPackageList::read(writeList(folder, {entry("a"), entry("b", "", "", "KTTask")})).list);
    EXPECT_FALSE(ZKAdvertisingPackageList::read(writeList(folder, {entry("a")}, "ZKTreeItem")).list);
    EXPECT_FALSE(ZKAdvertisingPackageList::read(folder.path() + "/missing.plist").list);
    // A list without children is valid, so the refusals above do not come from having too few
    // apps.
    EXPECT_TRUE(ZKAdvertisingPackageList::read(writeList(folder, {})).list);
}

TEST(AdvertisingAppsListTest, OnlyTheFirstEntriesOfALongListAreKept) {
    TemporaryFolder folder;
    Value::Array children;
    for (int index = 0; index < 1000; ++index) children.push_back(entry("a" + std::to_string(index)));
    // writeList() takes the array by value, so children still holds its 1000 entries for the
    // longer list below.
    auto read = ZKAdvertisingPackageList::read(writeList(folder, children));
    ASSERT_TRUE(read.list);
    ASSERT_EQ(read.list->apps.size(), ZKAdvertisingPackageList::kMaxApps);
    EXPECT_EQ(read.list->apps.back().title, "a" + std::to_string(ZKAdvertisingPackageList::kMaxApps - 1));
    // An entry of another class past the kept ones still refuses the list.
    children.push_back(entry("z", "", "", "KTTask"));
    EXPECT_FALSE(ZKAdvertisingPackageList::read(writeList(folder, children)).list);
}

TEST(AdvertisingAppsListTest, IconsAndStoreLinksUseOnlyPlainNames) {
    // An empty optional means no address is given. Scales above 1, such as 1.5, choose the @2x
    // image. A space is allowed in an icon's file name but not in a store address, so "a b" has an
    // image and no link.
    const struct {
        std::string name;
        double scale;
        std::optional<std::string> image;
        std::optional<std::string> store;
    } cases[] = {
        {"Sleepy", 2, "/b/Sleepy/Sleepy@2x.png", "appstream://Sleepy"},
        {"Sleepy", 1.5, "/b/Sleepy/Sleepy@2x.png", "appstream://Sleepy"},
        {"Sleepy", 1, "/b/Sleepy/Sleepy.png", "appstream://Sleepy"},
        {"../../etc", 1, std::nullopt, std::nullopt},
        {"a/b", 1, std::nullopt, std::nullopt},
        {"..", 1, std::nullopt, std::nullopt},
        {"", 1, std::nullopt, std::nullopt},
        {"a b", 1, "/b/a b/a b.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZKAdvertisingApp app;
        app.iconName = c.name;
        app.macAppStoreId = c.name;
        EXPECT_EQ(app.imagePath("/b", c.scale), c.image);
        EXPECT_EQ(app.appStoreUrl(), c.store);
    }
}
