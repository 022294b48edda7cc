/*
 * Checks the rows of an about page at two levels: how tall they are and how tall a window they
 * need, and what performing one of them opens. The first test builds a text picture of the rows
 * from their kinds and heights and compares it, along with the fitted window height, for several
 * owners and app counts. The other two install support settings, perform rows against a context
 * and read the links a fake opener recorded. Those settings are shared by the whole process, so
 * both tests put empty ones back at their end.
 */
#include "services/ZKAboutRows.h"
#include "services/ZKNewsCenter.h"
#include "services/ZKOmbrelyn.h"
#include "services/ZKRate.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using ZKAboutRows::Kind;

// Each optional has three states: empty means the owner does not answer the question, otherwise it
// answers true or false. The respondsTo method has to be asked first, since the matching show
// method dereferences the optional and an empty one would be undefined behaviour.
struct Probes : ZKAboutWindowControllerDelegate {
    std::optional<bool> rate, faq, site; // none: not implemented
    bool respondsToShowRateTheApp() const override { return rate.has_value(); }
    bool aboutWindowControllerShowRateTheApp() override { return *rate; }
    bool respondsToShowFAQ() const override { return faq.has_value(); }
    bool aboutWindowControllerShowFAQ() override { return *faq; }
    bool respondsToShowWebSite() const override { return site.has_value(); }
    bool aboutWindowControllerShowWebSite() override { return *site; }
};

// "kind:height" of every row, kinds as T A H F P (title, action, header, follow us, app).
std::string layout(std::size_t apps, ZKAboutWindowControllerDelegate* delegate) {
    std::string text;
    for (std::size_t row = 0; row < ZKAboutRows::rowCount(apps); ++row) {
        // Indexed by the numeric value of the kind, so the letters must stay in the order of the
        // Kind enumerators.
        const char kinds[] = {'T', 'A', 'H', 'F', 'P'};
        // A hidden row keeps its place and a tiny height instead of leaving the list, so row
        // numbers stay the same whatever the owner answers. Below 1 it is written as "hidden",
        // because the cast to int would show it as 0.
        const double height = ZKAboutRows::heightOfRow(row, delegate);
        text += std::string(text.empty() ? "" : " ") + kinds[int(ZKAboutRows::kindOfRow(row))] + ":" +
                (height < 1 ? std::string("hidden") : std::to_string(int(height)));
    }
    return text;
}

} // namespace

TEST(AboutRowsTest, RowsHeightsAndTheFittedWindowFollowTheAppsAndTheOwnersProbes) {
    Probes none, timerScreen, hideAll, showFaq;
    timerScreen.rate = true;
    // Sets both to an answered false, which hides rows 3 and 4. Left empty, as in `none`, the same
    // rows show; only the FAQ row is hidden until an owner answers true.
    hideAll.rate = hideAll.site = false;
    showFaq.faq = true;
    // The heights are spelled out as sums. For "no owner" the rows give 80 + 204 + 32 + 58 +
    // 0.001, the last for one hidden row, and the final 58 is the chrome of 28 plus 30 more,
    // 432.001 in all. Five apps count only two app rows of 60, though the layout lists five.
    const struct {
        const char* name;
        std::size_t apps;
        ZKAboutWindowControllerDelegate* delegate;
        const char* layout;
        double height; // with a chrome of 28
    } cases[] = {
        {"no owner", 0, nullptr, "T:80 A:hidden A:34 A:34 A:34 A:34 A:34 A:34 H:32 F:58", 80 + 6 * 34 + 32 + 58 + 0.001 + 58},
        {"no probes", 0, &none, "T:80 A:hidden A:34 A:34 A:34 A:34 A:34 A:34 H:32 F:58", 80 + 6 * 34 + 32 + 58 + 0.001 + 58},
        {"the timer screen, one app", 1, &timerScreen,
         "T:80 A:hidden A:34 A:34 A:34 A:34 A:34 A:34 H:32 F:58 H:32 P:60", 80 + 6 * 34 + 2 * 32 + 58 + 60 + 0.001 + 58},
        {"rate and site hidden", 0, &hideAll, "T:80 A:hidden A:34 A:hidden A:hidden A:34 A:34 A:34 H:32 F:58",
         80 + 4 * 34 + 32 + 58 + 0.003 + 58},
        {"faq shown", 0, &showFaq, "T:80 A:34 A:34 A:34 A:34 A:34 A:34 A:34 H:32 F:58", 80 + 7 * 34 + 32 + 58 + 58},
        {"five apps: fitted to the first two", 5, nullptr,
         "T:80 A:hidden A:34 A:34 A:34 A:34 A:34 A:34 H:32 F:58 H:32 P:60 P:60 P:60 P:60 P:60",
         80 + 6 * 34 + 2 * 32 + 58 + 2 * 60 + 0.001 + 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout(c.apps, c.delegate), c.layout);
        // The tolerance is far below 0.001, so a single hidden row counted wrongly fails the
        // check.
        EXPECT_NEAR(ZKAboutRows::fittedWindowHeight(c.apps, c.delegate, 28), c.height, 1e-9);
    }
    EXPECT_EQ(ZKAboutRows::rowCount(0), 10u);
    // Ten fixed rows, then one header and five apps; without apps that header is left out too.
    EXPECT_EQ(ZKAboutRows::rowCount(5), 16u);
}

TEST(AboutRowsTest, SelectingARowOpensItsPageAndHeadersSelectNothing) {
    TemporaryHome home;
    FakeScheduler scheduler;
    // Not handed to anything below: while it exists, links opened by a row end up in its `opened`
    // list.
    FakeUrlOpener opener;
    UserDefaults defaults(home.path() + "/defaults.plist");
    ZKServicesSettings settings;
    settings.supportEmail = "support@maker.example";
    settings.webSite = "https://maker.example";
    ZKOmbrelyn::setSettings(settings);
    ZKRate rate({&defaults, "Trellune", "2.5", [] { return 0u; }, nullptr});
    rate.setAppStoreID("trellune");
    struct Window : ZKNewsWindowPort {
        int opened = 0;
        void openNewsWindow(ZKNewsCenter&, std::optional<NewsAppearance>) override { ++opened; }
    } window;
    ZKNewsCenter::Dependencies dependencies;
    dependencies.cachePath = home.path() + "/NewsCenterData";
    dependencies.standard = &defaults;
    dependencies.window = &window;
    ZKNewsCenter news(dependencies);
    // The lookup takes an app's index, not its row. Apps start at row 11, after the header at row
    // 10, so row 12 asks for index 1 and gets a link, while row 11 asks for index 0 and gets none.
    const ZKAboutRows::Context context{&rate, &news, "Trellune", "2.5", [](std::size_t index) {
                                           return index == 1 ? std::optional<std::string>("appstream://other")
                                                             : std::nullopt;
                                       }};

    // Selectable and opening a link are separate: rows 5 and 11 can be selected yet open no link.
    const struct {
        std::size_t row;
        bool selectable;
        const char* opened; // nullptr: nothing opened
    } cases[] = {
        {0, false, nullptr},
        {1, true, "https://maker.example"},
        {2, true, "mailto:support@maker.example?Subject="},
        {3, true, "appstream://trellune"},
        {4, true, "https://maker.example"},
        {5, true, nullptr},
        {6, true, "https://maker.example/terms-of-use.html"},
        {7, true, "https://maker.example/privacy-policy.html"},
        {8, false, nullptr},
        {9, false, nullptr},
        {10, false, nullptr},
        {11, true, nullptr},
        {12, true, "appstream://other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        opener.opened.clear();
        EXPECT_EQ(ZKAboutRows::shouldSelectRow(c.row), c.selectable);
        // Performed even for rows that cannot be selected, to show that titles and headers open
        // nothing when called directly.
        ZKAboutRows::performRow(c.row, context);
        ASSERT_EQ(opener.opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // Compares only the start of the link, as the mail link goes on after "Subject=".
            EXPECT_EQ(opener.opened[0].rfind(c.opened, 0), 0u) << opener.opened[0];
        }
    }
    // Counted over the whole loop: exactly one performed row asked for the news window.
    EXPECT_EQ(window.opened, 1);
    EXPECT_TRUE(defaults.boolForKey("WR"));
    ZKOmbrelyn::setSettings({});
}

// The support row handed line breaks in the address or the subject on to the mail program, which
// read what followed them as headers of its own ("Bcc:").
TEST(AboutRowsTest, TheSupportRowOpensAMailToTheAddressWithoutAddedHeaders) {
    FakeUrlOpener opener;
    // A line break in the address refuses the mail altogether, while one in the app name only
    // drops the subject, so the link goes on with the body. Besides CR LF the breaks tried are
    // U+0085 and U+2028. The literals are split before "Bcc" because B and c are hex digits and
    // would otherwise be read as part of the \x escape.
    const struct {
        const char* address;
        const char* appName;
        const char* opened; // a prefix; nullptr: nothing opened
    } cases[] = {
        {"j\xC3\xBCrgen@maker.example", "Trellune",
         "mailto:j%C3%BCrgen@maker.example?Subject=Question%20about%20Trellune%20"},
        {"help@maker.example\r\nBcc: evil@example.net", "Trellune", nullptr},
        {"help@maker.example", "Trellune\r\nBcc: evil@example.net", "mailto:help@maker.example?body="},
        {"help@maker.example\xC2\x85""Bcc: evil@example.net", "Trellune", nullptr},
        {"help@maker.example", "Trellune\xE2\x80\xA8""Bcc: evil@example.net", "mailto:help@maker.example?body="},
        // Not UTF-8: read as Latin-1, 0x85 is a line break.
        {"help@maker.example\x85""Bcc: evil@example.net", "Trellune", nullptr},
        {"help@maker.example", "Trellune\x85""Bcc: evil@example.net", "mailto:help@maker.example?body="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ZKServicesSettings settings;
        settings.supportEmail = c.address;
        ZKOmbrelyn::setSettings(settings);
        opener.opened.clear();
        // The support row needs neither the rate nor the news object, nor an app lookup, so they
        // stay null and empty.
        const ZKAboutRows::Context context{nullptr, nullptr, c.appName, "2.5", {}};
        // The return value has to agree with the opener: false when the address was refused and no
        // link went out.
        EXPECT_EQ(ZKAboutRows::performRow(2, context), c.opened != nullptr);
        ASSERT_EQ(opener.opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(opener.opened[0].rfind(c.opened, 0), 0u) << opener.opened[0];
        }
    }
    ZKOmbrelyn::setSettings({});
}
