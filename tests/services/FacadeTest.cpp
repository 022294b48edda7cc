/*
 * Checks the small service classes that answer from fixed values or from the bundle's Info
 * dictionary: the analytics object, the store links and the about window setting. The store link
 * tests use the main bundle for the real identifier and page, and a bundle made in a temporary
 * folder for the values that must be refused.
 */
#include "platform/foundation/Bundle.h"
#include "services/ZKAnalitics.h"
#include "services/ZKAppStoreLinksManager.h"
#include "services/ZKDevAppSettings.h"

#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// A bundle over a resources folder whose Info dictionary holds the identifier and the two settings.
Bundle bundleWith(const TemporaryFolder& folder, const std::string& identifier, const std::string& storeId,
                  const std::string& page) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the Bundle below is made. The values go in unescaped and must hold no XML markup such
    // as & or <.
    std::ofstream(folder.path() + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
        << "<key>ZKAppStoreID</key><string>" << storeId << "</string>"
        << "<key>ZKAppStorePageAddress</key><string>" << page << "</string></dict></plist>\n";
    return Bundle(folder.path());
}

} // namespace

TEST(FacadeTest, AnalyticsHasNoSharedInstanceAndAnInstanceKeepsOnlyItsFlags) {
    // There is no shared object, so code that asks for one has to cope with null.
    EXPECT_EQ(ZKAnalitics::instance(), nullptr);
    ZKAnalitics analytics;
    EXPECT_FALSE(analytics.initialized());
    EXPECT_TRUE(analytics.enabled());
    EXPECT_FALSE(analytics.debugMode());
    analytics.initialize();
    analytics.sendEventWithCategory("Session", "Start", "DE", Value());
    // Neither initialize() nor sending an event sets this flag; an instance starts uninitialized
    // and stays so.
    EXPECT_FALSE(analytics.initialized());
    analytics.setDebugMode(true);
    analytics.setEnabled(false);
    EXPECT_TRUE(analytics.debugMode());
    EXPECT_FALSE(analytics.enabled());
}

TEST(FacadeTest, StoreLinksKnowOnlyThisApplication) {
    const std::optional<std::string> id = Bundle::main().infoStringForKey("ZKAppStoreID");
    // Without an identifier the first case would expect nothing, just like the others, and prove
    // nothing.
    ASSERT_TRUE(id);
    const struct {
        std::optional<std::string> identifier;
        std::optional<std::string> expected;
    } cases[] = {{"com.ombrelyn.kettledesk", id}, {"com.ombrelyn.other", std::nullopt}, {"", std::nullopt},
                 {std::nullopt, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ZKAppStoreLinksManager::appStoreIDByBundleIdentifier(c.identifier), c.expected)
            << c.identifier.value_or("(none)");
    EXPECT_EQ(ZKAppStoreLinksManager::currentAppAppStoreID(), id);
    const std::optional<std::string> page = ZKAppStoreLinksManager::currentAppStorePageAddress();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->rfind("https://", 0), 0u);
}

TEST(FacadeTest, StorePageIsOnlyAnHttpsAddressOfThisApplication) {
    // Each case after the first changes one value of the accepted one: the scheme, the page, the
    // store identifier or the bundle identifier. An empty store identifier withholds even a valid
    // page.
    const struct {
        const char* identifier;
        const char* storeId;
        const char* page;
        std::optional<std::string> expected;
    } cases[] = {
        {"com.ombrelyn.kettledesk", "1", "https://store.example/app", "https://store.example/app"},
        {"com.ombrelyn.kettledesk", "1", "http://store.example/app", std::nullopt},
        {"com.ombrelyn.kettledesk", "1", "file:///usr/bin/xterm", std::nullopt},
        {"com.ombrelyn.kettledesk", "1", "", std::nullopt},
        {"com.ombrelyn.kettledesk", "", "https://store.example/app", std::nullopt},
        {"com.ombrelyn.other", "1", "https://store.example/app", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new folder for each case, declared before the bundle so that it outlives it.
        TemporaryFolder folder;
        const Bundle bundle = bundleWith(folder, c.identifier, c.storeId, c.page);
        EXPECT_EQ(ZKAppStoreLinksManager::currentAppStorePageAddress(bundle), c.expected)
            << c.identifier << " " << c.storeId << " " << c.page;
    }
}

TEST(FacadeTest, AboutWindowIsTitled) {
    EXPECT_TRUE(ZKOSXDevAppSettings::aboutView_NeedShowTitle());
}
