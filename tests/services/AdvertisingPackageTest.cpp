#include "services/ZKAdvertisingPackage.h"

#include "tests/services/AdvertisingPackages.h"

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

    for (const char* name : {"traversal", "absolute", "backslash", "link", "oversize", "too many", "ratio bomb",
                             "foreign class", "outside the layout", "another top folder", "no list", "not a zip",
                             "missing"}) {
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
