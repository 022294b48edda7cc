#include "services/ZKAdvertisingPackage.h"

#include "tests/services/AdvertisingPackages.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

TEST(AdvertisingPackageTest, AGoodPackageReplacesTheInstalledOneAndAHostileOneChangesNothing) {
    Packages p;
    ZKAdvertisingPackage::Result first = ZKAdvertisingPackage::install(p.archive("good"), p.caches);
    ASSERT_TRUE(first.list) << first.error->message;
    EXPECT_EQ(first.list->version, 9u);
    EXPECT_EQ(first.list->apps.size(), 2u);
    const std::vector<std::string> installed{"caches/AdvertisingPackage/AdvertisingAppsList.plist",
                                             "caches/AdvertisingPackage/Banners/App0/App0.png",
                                             "caches/AdvertisingPackage/Banners/App0/App0@2x.png"};
    EXPECT_EQ(p.files(), installed);

    // "one long text everywhere" was installed with a copy of its one 1 MiB text in each of the
    // 160 fields that name it, past the bound of sixteen times the list plus 64 MiB.
    for (const char* name : {"traversal", "absolute", "backslash", "link", "oversize", "too many",
                             "ratio bomb", "foreign class", "one long text everywhere", "outside the layout",
                             "another top folder", "no list", "not a zip", "missing"}) {
        SCOPED_TRACE(name);
        ZKAdvertisingPackage::Result result = ZKAdvertisingPackage::install(p.archive(name), p.caches);
        EXPECT_FALSE(result.list);
        EXPECT_TRUE(result.error);
        EXPECT_EQ(p.files(), installed);
        EXPECT_EQ(readBytes(p.caches + "/AdvertisingPackage/Banners/App0/App0@2x.png"), "png0x2");
    }

    // The same package again installs over itself.
    EXPECT_TRUE(ZKAdvertisingPackage::install(p.archive("good"), p.caches).list);
    EXPECT_EQ(p.files(), installed);
}

// One entry's name can make two thousand nested folders (400 entries: 800,000, some 3 GB of
// folders from a 3 MB download). A tree that deep cannot be removed with a desktop's usual 1,024
// open files, so the refused package stayed in the caches folder for good.
TEST(AdvertisingPackageTest, APackageOfDeepFoldersLeavesNothingBehind) {
    Packages p;
    ASSERT_TRUE(ZKAdvertisingPackage::install(p.archive("good"), p.caches).list);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit desktop = saved;
    desktop.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
    const ZKAdvertisingPackage::Result result = ZKAdvertisingPackage::install(p.archive("deep folders"), p.caches);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(result.list);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(p.caches))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"AdvertisingPackage"});
}
