/*
 * Paints hand-made entries into off-screen images at one fixed time and compares the pixels,
 * either with stored pictures or with a second painting that must look the same. The two helpers
 * carry most of the checks: one builds an entry from a few flags, the other paints it without
 * creating a widget. Where a real widget is needed, for repaints and links, the test creates one
 * and drives it through the Qt event loop. The desktop look is shared by the whole process, so the
 * test that changes it also puts it back.
 */
#include "widget/view/Trellune_WidgetEntryView.h"

#include "platform/desktop/Appearance.h"
#include "tests/controls/GoldenImage.h"

#include <QPainter>
#include <QTest>

namespace {

// Entries are dated and painted at this same moment, so no picture depends on when the test runs.
constexpr double kNow = 1'797'321'600;

SimpleEntry entry(const std::string& title, bool active, bool rest, std::int64_t appearance) {
    SimpleEntry e;
    e.date = kNow;
    e.isActive = active;
    e.isRest = rest;
    e.appearance = appearance;
    e.taskTitle = title;
    e.duration = rest ? 300 : 1500;
    // Half a second into a 300-second break leaves 299.5 s, between 4:59 and 5:00, so the picture
    // also pins down how the view rounds. An idle entry has no end date and shows its full length
    // instead.
    if (active)
        e.endDate = kNow + 299.5;
    else
        e.intervalToEnd = e.duration;
    e.completedIntervals = 3;
    e.targetIntervals = 10;
    return e;
}

QImage draw(const SimpleEntry& e, bool desktopDark = false) {
    QImage image(Trellune_WidgetEntryView::kSide, Trellune_WidgetEntryView::kSide, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill, two equal paintings could compare as
    // different.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Trellune_WidgetEntryView::paintEntry(painter, e, kNow, desktopDark);
    return image;
}

TEST(WidgetEntryView, FacesMatchTheirGoldens) {
    SimpleEntry crowded = entry("Write the quarterly report for the whole northern region", false, false, 1);
    // Together with the target of 10 this gives a count above its goal, next to a title too long
    // for the face.
    crowded.completedIntervals = 12;
    const std::pair<const char*, QImage> faces[] = {
        {"idle-work-with-title", draw(entry("Write the report", false, false, 1))},
        {"running-break-without-title", draw(entry("", true, true, 1))},
        {"forced-dark-on-a-light-desktop", draw(entry("Write the report", false, false, 2), false)},
        {"long-title-over-today-12-of-10", draw(crowded)},
    };
    for (const auto& [name, image] : faces)
        EXPECT_TRUE(matchesGolden(image, QString::fromLatin1(name)));
}

TEST(WidgetEntryView, TheAppearanceForcesTheSchemeElseTheDesktopDecides) {
    const SimpleEntry idle = entry("Write", false, false, 0);
    SimpleEntry light = idle, dark = idle, other = idle;
    light.appearance = 1;
    dark.appearance = 2;
    other.appearance = 7;
    // Each forced scheme is painted on the opposite desktop, so a view that ignored the entry's
    // value would fail.
    EXPECT_EQ(draw(light, true), draw(idle, false)) << "1 is light on a dark desktop";
    EXPECT_EQ(draw(dark, false), draw(idle, true)) << "2 is dark on a light desktop";
    EXPECT_EQ(draw(other, true), draw(idle, true));
    // Without a visible difference between the schemes, the equalities above would hold trivially.
    EXPECT_NE(draw(idle, true), draw(idle, false));
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning true would swallow the event, and the watched widget would not paint.
        return false;
    }
};

// A shown face that follows the desktop repaints in the new look when the look changes.
TEST(WidgetEntryView, AShownFaceRepaintsWhenTheLookChanges) {
    // A destructor does the reset because a failed ASSERT leaves the test early, and later tests
    // would then run in the dark look.
    struct BackToLight {
        ~BackToLight() { Appearance::instance().setMode(Appearance::Mode::Light); }
    } backToLight;
    Appearance::instance().setMode(Appearance::Mode::Light);
    Trellune_WidgetEntryView view;
    view.setEntry(entry("Write", false, false, 0));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage light = view.grab().toImage();
    PaintCounter counter;
    // Installed after the first grab, so the paints of showing and grabbing the light face are not
    // counted.
    view.installEventFilter(&counter);
    Appearance::instance().setMode(Appearance::Mode::Dark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    EXPECT_NE(view.grab().toImage(), light);
}

TEST(WidgetEntryView, AClickOpensTheLinkOfTheEntryShown) {
    Trellune_WidgetEntryView view;
    EXPECT_EQ(view.link(), "");
    view.setEntry(entry("", true, false, 0));
    EXPECT_EQ(view.link(), "widget-deeplink://pause-work");
    view.setEntry(entry("", false, true, 0));
    EXPECT_EQ(view.link(), "widget-deeplink://start-rest");
}

// An entry drawn past its end once ran the count backwards; it stays at 0:00.
TEST(WidgetEntryView, ARunningEntryPastItsEndDrawsAsAtItsEnd) {
    SimpleEntry running = entry("", true, false, 1);
    // The countdown would be at minus 30 seconds here; the picture must equal the one with exactly
    // zero left.
    running.endDate = kNow - 30;
    SimpleEntry atEnd = running;
    atEnd.endDate = kNow;
    EXPECT_EQ(draw(running), draw(atEnd));
}

} // namespace
