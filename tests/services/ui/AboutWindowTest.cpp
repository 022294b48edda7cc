/*
 * Drives the real About window over fake openers, a temporary home and virtual time, and checks
 * where its rows lead, how high it gets and how it looks. The fixture's constructor fills in
 * process-wide settings, a store id and an empty news centre. A test then lists applications if it
 * wants them, opens the window and clicks rows by number. Links end up in the opener's list and
 * news requests in a counter, so nothing leaves the process. Posted work and Qt events run only
 * when drained, which has to happen before a check that depends on them.
 */
#include "services/ui/ZKAboutWindowController.h"
#include "services/ui/ZKAboutViews.h"

#include "services/ZKAdvertisingAppsList.h"
#include "services/ZKOmbrelyn.h"
#include "services/ZKRate.h"
#include "platform/desktop/Appearance.h"
#include "tests/controls/CutText.h"
#include "tests/controls/GoldenImage.h"
#include "tests/services/ui/NewsWindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the news window: a request to open it is only counted, so a test can tell a click
// on the news row from one that opens a link.
struct RecordingNewsWindow : ZKNewsWindowPort {
    void openNewsWindow(ZKNewsCenter&, std::optional<NewsAppearance>) override { ++opened; }
    int opened = 0;
};

// The timer screen's answers, and ones that show every row.
struct ShowEverything : ZKAboutWindowControllerDelegate {
    // The "F.A.Q." row stays hidden until a delegate both claims this question and answers yes.
    // The other rows show without being asked about.
    bool respondsToShowFAQ() const override { return true; }
    bool aboutWindowControllerShowFAQ() override { return true; }
};
// Says nothing about the F.A.Q., so row 1 stays hidden along with the two rows refused here.
struct HideRateAndWebsite : ZKAboutWindowControllerDelegate {
    bool respondsToShowRateTheApp() const override { return true; }
    bool aboutWindowControllerShowRateTheApp() override { return false; }
    bool respondsToShowWebSite() const override { return true; }
    bool aboutWindowControllerShowWebSite() override { return false; }
};

ZKAdvertisingApp app(const std::string& name, const std::string& storeID) {
    ZKAdvertisingApp entry;
    entry.title = name;
    entry.appDescription = "<b>" + name + "</b> for your desk";
    // The name serves as folder and file name too: "Quillo" has its icon at
    // Banners/Quillo/Quillo.png.
    entry.iconName = name;
    entry.macAppStoreId = storeID;
    return entry;
}

// The news fixture is a base class, so its defaults, home and centre exist before the members
// below that point into them, and outlive those members.
class AboutWindowTest : public ::testing::Test, protected NewsWindowFixture {
  protected:
    AboutWindowTest() {
        ZKServicesSettings settings;
        settings.supportEmail = "support@ombrelyn.example";
        settings.webSite = "https://www.ombrelyn.example";
        settings.facebookPage = "123456789";
        settings.twitterAccount = "ombrelyn";
        settings.youtubeChannel = "user/ombrelyn";
        ZKOmbrelyn::setSettings(settings);
        rate.setAppStoreID("trellune");
        start(nlohmann::json::array(), &newsWindow);
    }
    // The settings are static and would otherwise carry over into the next test.
    ~AboutWindowTest() override { ZKOmbrelyn::setSettings({}); }

    // Two (or more) applications, the first with a red icon, the second's icon missing.
    void listApps(std::size_t count) {
        // `count` may be at most 5, the number of names. Store ids count up from 100, so the fifth
        // application gets "104". A failed icon save leaves only this function, before the list is
        // configured.
        ZKAdvertisingPackageList list;
        const char* names[] = {"Quillo", "Tarnbeck", "Ostrel", "Ferrow", "Lumsk"};
        for (std::size_t index = 0; index < count; ++index)
            list.apps.push_back(app(names[index], std::to_string(100 + index)));
        QImage icon(80, 80, QImage::Format_ARGB32);
        icon.fill(QColor(0x3F, 0x9F, 0x6F));
        QDir().mkpath(QString::fromStdString(banners() + "/Quillo"));
        for (const char* file : {"/Quillo/Quillo.png", "/Quillo/Quillo@2x.png"})
            ASSERT_TRUE(icon.save(QString::fromStdString(banners() + file)));
        apps.configure(list);
    }
    std::string banners() const { return home.path() + "/Banners"; }

    // Draining after show() lets the posted work and Qt's queued events run, so callers get a
    // window that is ready to measure. Without news the window gets a null centre.
    std::unique_ptr<ZKAboutWindowController> openAbout(bool withNews = true) {
        auto window = std::make_unique<ZKAboutWindowController>(ZKAboutWindowController::Options{
            QStringLiteral("Trellune Pro"), QStringLiteral("2.5"), QStringLiteral("\u00A9 2026 Ombrelyn"), &rate,
            withNews ? center.get() : nullptr, &apps, banners()});
        window->show();
        drain();
        return window;
    }

    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        // Presses 4 pixels inside the right edge at half height, so a row has to react across its
        // width and not just on its text. In a row 400 wide and 34 high that is the point (396,
        // 17).
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 4, widget->height() / 2));
    }

    RecordingNewsWindow newsWindow;
    // With no prompt port there is no prompt to show. The constant draw keeps the run repeatable.
    ZKRate rate{ZKRate::Environment{&standard, "Trellune", "2.5", [] { return 0u; }, nullptr}};
    ZKAdvertisingAppsList apps{"com.ombrelyn.kettledesk", [](std::size_t) { return std::size_t(0); }};
};

TEST_F(AboutWindowTest, EachRowAndButtonOpensItsPage) {
    listApps(2);
    auto window = openAbout();
    ShowEverything delegate;
    window->setDelegate(&delegate);
    const std::string site = "https://www.ombrelyn.example";
    const struct {
        int row;
        std::string opened; // a prefix; empty: nothing
    } cases[] = {
        {0, ""},
        {1, site},
        {2, "mailto:support@ombrelyn.example?Subject=Question%20about%20Trellune%20Pro%202.5%20"},
        {3, "appstream://trellune"},
        {4, site},
        {5, ""},
        {6, site + "/terms-of-use.html"},
        {7, site + "/privacy-policy.html"},
        {8, ""},
        {9, ""},
        {10, ""},
        {11, "appstream://100"},
        {12, "appstream://101"},
    };
    // Ten fixed rows, one more that comes with the list, and the two applications at 11 and 12.
    ASSERT_EQ(window->numberOfRows(), 13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Cleared before each click, so the count of one below belongs to this row alone.
        opener.opened.clear();
        click(window->viewForRow(c.row));
        if (c.opened.empty()) {
            EXPECT_TRUE(opener.opened.empty());
        } else {
            ASSERT_EQ(opener.opened.size(), 1u);
            // Only the beginning is compared: whatever follows the version in the mail's subject,
            // or the site's address in rows 1 and 4, is left open.
            EXPECT_EQ(opener.opened[0].substr(0, c.opened.size()), c.opened);
        }
    }
    // Counted over all 13 clicks, so exactly one of the rows that open no link asked for the news,
    // and asked once.
    EXPECT_EQ(newsWindow.opened, 1);

    opener.opened.clear();
    auto* followUs = qobject_cast<ZKFollowUsView*>(window->viewForRow(9));
    ASSERT_NE(followUs, nullptr);
    for (QToolButton* button : followUs->buttons())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://www.facebook.com/123456789", "https://twitter.com/ombrelyn",
                                                      "https://www.youtube.com/user/ombrelyn"}));
    // The delegate was declared after the window and is destroyed first, so the window must let go
    // of it here.
    window->setDelegate(nullptr);
}

// Clicks every row and follow-us button with empty settings, no store id and no news centre. Each
// must stay silent instead of opening a half-built address.
TEST_F(AboutWindowTest, WithoutSettingsNothingOpens) {
    ZKOmbrelyn::setSettings({});
    rate.setAppStoreID("");
    auto window = openAbout(false);
    ShowEverything delegate;
    window->setDelegate(&delegate);
    for (int row = 0; row < window->numberOfRows(); ++row)
        click(window->viewForRow(row));
    for (QToolButton* button : qobject_cast<ZKFollowUsView*>(window->viewForRow(9))->buttons())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(newsWindow.opened, 0);
    window->setDelegate(nullptr);
}

TEST_F(AboutWindowTest, HiddenRowsAndTheFittedHeightFollowTheDelegateAndTheList) {
    auto window = openAbout();
    // Hidden rows still count and keep their numbers, which is why row 1 can be asked for and
    // found invisible.
    EXPECT_EQ(window->numberOfRows(), 10);
    // 80 + 204 + 32 + 58 + 30 = 404. Each hidden action row takes 34 off, so hiding two more below
    // gives 336.
    EXPECT_EQ(window->height(), 80 + 6 * 34 + 32 + 58 + 30); // "F.A.Q." hidden
    EXPECT_FALSE(window->viewForRow(1)->isVisible());

    HideRateAndWebsite delegate;
    window->setDelegate(&delegate);
    for (int row : {1, 3, 4})
        EXPECT_FALSE(window->viewForRow(row)->isVisible()) << row;
    EXPECT_EQ(window->height(), 80 + 4 * 34 + 32 + 58 + 30);
    window->setDelegate(nullptr);

    // Five applications arrive while the window is open: it fits the first two, the rest scroll.
    listApps(5);
    // The window learns of the new list through this notification. The rows go from 10 to 16: one
    // extra and five applications.
    NotificationCenter::defaultCenter().post(ZKAdvertisingAppsList::kDidUpdateNotification);
    drain();
    EXPECT_EQ(window->numberOfRows(), 16);
    // 404 + 32 + 2 * 60 = 556. The six action rows also show that removing the delegate brought
    // the rate and website rows back.
    EXPECT_EQ(window->height(), 80 + 6 * 34 + 32 + 58 + 32 + 2 * 60 + 30);
    opener.opened.clear();
    // The last row lies beyond the fitted height and must still work: 100 + 4 gives the id 104.
    click(window->viewForRow(15));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"appstream://104"});
}

TEST_F(AboutWindowTest, LooksWithoutAndWithTwoApps) {
    auto empty = openAbout();
    EXPECT_TRUE(matchesGolden(empty->grab().toImage(), "about-no-apps"));
    listApps(2);
    auto two = openAbout();
    EXPECT_TRUE(matchesGolden(two->grab().toImage(), "about-two-apps"));
    EXPECT_EQ(textsCutOff(*two), std::vector<std::string>{});
}

// The About window stayed white with grey text in the dark look, and once open it kept the colours
// it was built with when the look changed.
TEST_F(AboutWindowTest, TakesTheDarkLookWhenOpenedAndWhileOpen) {
    // Appearance is one shared instance. A destructor puts the light look back even when an ASSERT
    // leaves the test early.
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    for (bool whileOpen : {false, true}) {
        SCOPED_TRACE(whileOpen ? "changed while open" : "opened dark");
        // The first pass leaves the look dark, so the second has to go back to light before it
        // opens its window.
        Appearance::instance().setMode(whileOpen ? Appearance::Mode::Light : Appearance::Mode::Dark);
        auto window = openAbout();
        if (whileOpen) {
            Appearance::instance().setMode(Appearance::Mode::Dark);
            drain();
        }
        // Samples the strip just above the bottom edge, to catch a background that stays light
        // while the rows turn dark. Lightness runs from 0 to 255.
        EXPECT_LT(window->grab().toImage().pixelColor(window->width() / 2, window->height() - 2).lightness(), 100)
            << "a dark window";
        for (int row : {0, 2}) { // the title and an action row
            SCOPED_TRACE(row);
            QWidget* view = window->viewForRow(row);
            ASSERT_NE(view, nullptr);
            const QImage drawn = view->grab().toImage();
            ASSERT_FALSE(drawn.isNull());
            EXPECT_LT(drawn.pixelColor(2, 2).lightness(), 100) << "a dark row";
            for (const QLabel* label : view->findChildren<QLabel*>()) {
                if (label->text().isEmpty()) continue;
                EXPECT_GT(label->palette().color(QPalette::WindowText).lightness(), 140)
                    << label->text().toStdString();
            }
        }
    }
}

// Every application's row kept its icon whole, up to 64 MB each, from the downloaded package.
TEST_F(AboutWindowTest, AnApplicationsRowKeepsItsIconAtTheIconsSize) {
    // Comes first because it creates the icon's folder; the large picture then replaces the plain
    // file, and the @2x one stays at 80 pixels.
    listApps(1);
    // 4096 * 4096 pixels of 4 bytes are 64 MB once decoded, against 6400 bytes for the 40 x 40
    // pixmap expected below.
    QImage large(4096, 4096, QImage::Format_ARGB32);
    large.fill(QColor(0x3F, 0x9F, 0x6F));
    ASSERT_TRUE(large.save(QString::fromStdString(banners() + "/Quillo/Quillo.png")));
    auto window = openAbout();
    const QList<QLabel*> labels = window->viewForRow(window->numberOfRows() - 1)->findChildren<QLabel*>();
    const auto icon = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return !l->pixmap().isNull(); });
    ASSERT_NE(icon, labels.end());
    EXPECT_EQ((*icon)->pixmap().size(), QSize(40, 40));
}

} // namespace
