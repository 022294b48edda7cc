/*
 * Checks the addresses and the support mail that ZKOmbrelyn builds from its settings. Those
 * settings are shared by the whole process, so MakerSettings fills them for a test and empties
 * them at its end. The mail test catches the address in a FakeUrlOpener and takes it apart again
 * to compare the subject.
 */
#include "services/ZKOmbrelyn.h"

#include "tests/support/FakeWorkspace.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

struct MakerSettings {
    MakerSettings() {
        ZKServicesSettings settings;
        settings.supportEmail = "support@maker.example";
        settings.webSite = "https://maker.example";
        settings.facebookPage = "123456789";
        settings.twitterAccount = "makerapps";
        settings.youtubeChannel = "user/makerapps";
        ZKOmbrelyn::setSettings(settings);
    }
    // Runs on a failed assertion too, so the next test does not inherit these values.
    ~MakerSettings() { ZKOmbrelyn::setSettings({}); }
};

} // namespace

TEST(IdentityTest, FollowUsAddressesByTypeAndThePagesOfTheSite) {
    MakerSettings maker;
    // Types 0 to 3 have an address. The neighbours -1 and 4 and the smallest 64-bit value must
    // give none rather than reach outside the known types.
    const struct {
        std::int64_t type;
        std::optional<std::string> url;
    } cases[] = {{-1, std::nullopt},
                 {0, "https://www.facebook.com/123456789"},
                 {1, "https://twitter.com/makerapps"},
                 {2, "https://www.youtube.com/user/makerapps"},
                 {3, "https://maker.example"},
                 {4, std::nullopt},
                 {std::numeric_limits<std::int64_t>::min(), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZKOmbrelyn::urlWithType(c.type), c.url);
    }
    EXPECT_EQ(ZKOmbrelyn::termOfUseURL(), "https://maker.example/terms-of-use.html");
    EXPECT_EQ(ZKOmbrelyn::privacyPolicyURL(), "https://maker.example/privacy-policy.html");

    // Empty settings (and a site that is not https) give no address at all.
    ZKServicesSettings plain;
    // The new settings replace the old ones whole: the three account fields are now empty and the
    // site is plain http, so each of the four types fails for its own reason.
    plain.webSite = "http://maker.example";
    ZKOmbrelyn::setSettings(plain);
    for (std::int64_t type = 0; type <= 3; ++type)
        EXPECT_EQ(ZKOmbrelyn::urlWithType(type), std::nullopt) << type;
    EXPECT_EQ(ZKOmbrelyn::privacyPolicyURL(), std::nullopt);
}

TEST(IdentityTest, TheSupportMailCarriesItsSubjectIntactWhateverItHolds) {
    MakerSettings maker;
    EXPECT_EQ(ZKOmbrelyn::supportSubject("Trellune", "2.5", "x86_64", "OS X", "14.02", "en_US"),
              "Question about Trellune 2.5 (x86_64; OS X 14.02; en_US; Pro)");

    FakeUrlOpener opener;
    // The second name holds the characters that separate parts of an address; the third has UTF-8
    // bytes, a plus, spaces and a text that already looks percent-encoded.
    for (const std::string name : {"Trellune", "A&B=C?d#e", "Tr\xC3\xA9llune +1 %20"}) {
        SCOPED_TRACE(name);
        opener.opened.clear();
        ASSERT_TRUE(ZKOmbrelyn::supportWithCustomAppName(name, "2.5"));
        ASSERT_EQ(opener.opened.size(), 1u);
        const std::string& url = opener.opened[0];
        const std::string prefix = "mailto:support@maker.example?Subject=";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        // An & from the name has to arrive encoded, so the first plain "&body=" is the real end of
        // the subject.
        const std::size_t body = url.find("&body=");
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(url.substr(body), "&body=");
        // With false a plus stays a plus, so a subject that encoded its spaces as + would not
        // match.
        EXPECT_EQ(httplib::detail::decode_url(url.substr(prefix.size(), body - prefix.size()), false),
                  ZKOmbrelyn::supportSubject(name, "2.5"));
    }

    ZKOmbrelyn::setSettings({});
    opener.opened.clear();
    // Without a support address the call reports false and opens nothing.
    EXPECT_FALSE(ZKOmbrelyn::supportWithCustomAppName("Trellune", "2.5"));
    EXPECT_TRUE(opener.opened.empty());
}
