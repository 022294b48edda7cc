/*
 * Checks the report charts, the legend and the bars/pie switch by rendering them off screen. Small
 * data sources hold plain fields that a test edits before it has the view build itself again, and
 * recording delegates collect what the views report back. Mouse input goes in as synthetic events,
 * so clicks and drags take effect before the next line runs. Results are judged by counting pixels
 * near a colour at places taken from the view's own geometry, by comparing entries and texts, and
 * at the end by matching whole images against stored goldens.
 */
#include "controls/ElidedLabel.h"
#include "reports/KTBarChartView.h"
#include "reports/KTBarChartViewDataSource.h"
#include "reports/KTBarChartViewDelegate.h"
#include "reports/KTGraphTypeControl.h"
#include "reports/KTGraphTypeControlDelegate.h"
#include "reports/KTLegendPartView.h"
#include "reports/KTLegendView.h"
#include "reports/KTPieChartView.h"
#include "reports/KTPieChartViewDataSource.h"
#include "reports/ReportColors.h"
#include "tests/controls/GoldenImage.h"
#include "tests/controls/PixelCount.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QColor kBarFill = QColor::fromRgbF(0.578125f, 0.90625f, 0.78125f);
const QColor kTarget(0xFF, 0x6D, 0x63);

// The fields are open so that a test can change them after SetUp; it then calls configureHost to
// have the chart built from the new values.
struct Bars : KTBarChartViewDataSource {
    std::vector<double> values;
    long realBars = 0;
    double maxValue = 11;
    double goal = 8;
    QString label = QStringLiteral("Mon %1");
    long numberOfRecords() const override { return long(values.size()); }
    long countDay() const override { return realBars; }
    // The index is not checked, so a view that asked for a record at or past numberOfRecords would
    // read outside the vector.
    double numberForPlotRecordIndex(long index) const override { return values[std::size_t(index)]; }
    QString dateStringForRecord(long index) const override {
        // Labels count from one, so index 0 gives "Mon 1"; with seven real bars, index 7 and
        // beyond give an empty label.
        return index < realBars ? label.arg(index + 1) : QString();
    }
    double maxValueForAxe(int) const override { return maxValue; }
    QString titleForAxe(int axis) const override { return axis == 0 ? QStringLiteral("Intervals") : QStringLiteral("Dates"); }
    double goalValue() const override { return goal; }
};

struct Clicks : KTBarChartViewDelegate {
    std::vector<long> indexes;
    void barchartViewSelectChartWithIndexAtPoint(KTBarChartView&, long index, QPointF) override {
        indexes.push_back(index);
    }
};

// Seven day bars and the 30 empty ones after them.
Bars weekOfBars() {
    // The result has 37 records, of which countDay reports 7. Bars 1 and 4 are real bars of value
    // zero, unlike the padding from index 7 on.
    Bars bars;
    bars.values = {3, 0, 10, 5, 0, 1, 8};
    bars.realBars = 7;
    bars.values.resize(37, 0);
    return bars;
}

// sendEvent calls the handler directly, so no event loop has to run and the view need not be
// shown. The buttons argument is the state after the event: the left button while pressed or
// moving, none once released.
void sendMouse(QWidget& view, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, view.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

void click(QWidget& view, QPointF pos) {
    sendMouse(view, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// The move comes in two steps, so the view has to add up partial movements: from x 400 to 300 it
// sees 350 first, then 300.
void drag(QWidget& view, QPointF from, QPointF to) {
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QPointF centre(const ChartGeometry::Rect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

struct BarChartTest : ::testing::Test {
    // The view keeps pointers to the data source and the delegate. Both are declared before it and
    // therefore outlive it.
    Bars bars = weekOfBars();
    Clicks clicks;
    KTBarChartView view;
    // Building comes last, once the data source is in place; tests that change the bars afterwards
    // have to build again.
    void SetUp() override {
        view.resize(600, 300);
        view.setDataSource(&bars);
        view.setDelegate(&clicks);
        view.configureHost();
    }
};

TEST_F(BarChartTest, BarsStandWhereTheGeometryPutsThemAtTheirValuesHeight) {
    bars.goal = 0; // the target line would cross the bars
    view.configureHost();
    const QImage image = view.grab().toImage();
    const ChartGeometry::BarChart chart = view.geometry();
    ASSERT_EQ(chart.visibleBars(), 7u);
    // The zero bars 1 and 4 are left out because they have no area to sample: the 10 pixels taken
    // off below would make the height negative.
    for (std::size_t index : {0u, 2u, 3u, 6u}) {
        SCOPED_TRACE(index);
        const ChartGeometry::Rect bar = chart.barRect(index, bars.values[index]);
        // The inset of 2 pixels at the sides and 5 at top and bottom keeps edges and outlines out,
        // so that every remaining pixel must have the fill colour.
        const QImage inside = image.copy(QRectF(bar.x + 2, bar.y + 5, bar.width - 4, bar.height - 10).toRect());
        EXPECT_EQ(pixelsNear(inside, kBarFill), inside.width() * inside.height());
        // Above the bar lies the chart's back, save for grid lines.
        const QPointF above(bar.x + bar.width / 2, bar.y - 6);
        EXPECT_GT(qGray(image.pixel(above.toPoint())), 220);
    }
}

TEST_F(BarChartTest, TheValueAxisIsHiddenLeavingOnlyItsGrid) {
    // The value axis showed its numbers and its title left of the bars.
    const QImage image = view.grab().toImage();
    const ChartGeometry::BarChart chart = view.geometry();
    // The strip stops just short of the plot area, so the plot's own edge and grid lines cannot
    // count as leftovers of the axis.
    const QRect leftOfBars(0, 0, int(chart.plotArea().x) - 1,
                           int(chart.plotArea().y + chart.plotArea().height) - 2);
    const QImage margin = image.copy(leftOfBars);
    EXPECT_EQ(pixelsNear(margin, Qt::white, 8), margin.width() * margin.height());
    // The grid stays.
    const int y = int(std::round(chart.yForValue(chart.gridValues().back())));
    // One pixel row, 20 pixels long, at the height of the last grid value. A single pixel that is
    // not white is enough to prove that the line is there.
    const QImage row = image.copy(QRect(int(chart.plotArea().x) + 2, y, 20, 1));
    EXPECT_LT(pixelsNear(row, Qt::white, 2), row.width());
}

TEST_F(BarChartTest, TheDashedTargetLineRunsAtTheGoal) {
    const QImage image = view.grab().toImage();
    const ChartGeometry::BarChart chart = view.geometry();
    const int y = int(std::round(chart.yForValue(bars.goal)));
    // Three pixel rows around the rounded height catch the line even if drawing puts it one pixel
    // off.
    const QRect row(int(chart.plotArea().x), y - 1, int(chart.plotArea().width), 3);
    const int red = pixelsNear(image.copy(row), kTarget, 40);
    // 10 on and 6 off: well over half the row, yet not all of it.
    EXPECT_GT(red, int(chart.plotArea().width) / 2);
    // The sample is three rows high, so the bound for a completely red band is three times the
    // width.
    EXPECT_LT(red, 3 * int(chart.plotArea().width));
}

TEST_F(BarChartTest, AClickInARealBarsColumnTellsTheDelegateAndNothingElseDoes) {
    const ChartGeometry::BarChart chart = view.geometry();
    // Bar 2 has the value 10 and bar 1 the value 0. The latter has no height, so a click can reach
    // it only through its column, not through its drawn shape.
    const ChartGeometry::Rect tall = chart.barRect(2, bars.values[2]);
    const ChartGeometry::Rect zero = chart.barRect(1, 0);
    click(view, centre(tall));
    click(view, {zero.x + zero.width / 2, chart.plotArea().y + 10}); // high above a zero bar
    click(view, {tall.x - 5, centre(tall).y()});                         // between bars
    click(view, {centre(tall).x(), chart.plotArea().y + chart.plotArea().height + 10}); // under the axis
    // The first two clicks arrive in order, as 2 and then 1; the click between bars and the one
    // under the axis add nothing.
    EXPECT_EQ(clicks.indexes, (std::vector<long>{2, 1}));
}

TEST_F(BarChartTest, ADragPansSidewaysStopsAtTheFirstBarAndClicksNothing) {
    // The pointer goes 100 pixels left and also 80 down. The pan must follow the sideways part,
    // and the release must not be taken for a click.
    drag(view, {400, 100}, {300, 180});
    EXPECT_GT(view.panLocation(), 0.5);
    EXPECT_TRUE(clicks.indexes.empty());
    // This goes 490 pixels right after only 100 left, so without a stop at the first bar the pan
    // would turn negative.
    drag(view, {100, 100}, {590, 100});
    EXPECT_EQ(view.panLocation(), 0);
    // A new build shows the first bar again; a reload keeps the pan.
    drag(view, {400, 100}, {300, 100});
    const double panned = view.panLocation();
    view.reloadHost();
    EXPECT_EQ(view.panLocation(), panned);
    view.configureHost();
    EXPECT_EQ(view.panLocation(), 0);
}

TEST_F(BarChartTest, TheEmptyBarsAfterThePeriodIgnoreClicks) {
    drag(view, {500, 100}, {20, 100});
    // The geometry is read after the drag, since the clicks must land where the pan has put the
    // bars.
    const ChartGeometry::BarChart chart = view.geometry();
    // These records are zero, but the rectangle is asked for the value 5, which puts the click
    // well inside the column instead of on the axis.
    for (std::size_t index = 7; index < 12; ++index) click(view, centre(chart.barRect(index, 5)));
    EXPECT_TRUE(clicks.indexes.empty());
}

TEST_F(BarChartTest, NoRealBarsShowTwoEmptyBarsAndTheTargetLine) {
    bars.values.assign(30, 0);
    // The 30 records remain and only the count of real bars is zero, so this is a period without
    // days, not an empty data source.
    bars.realBars = 0;
    view.configureHost();
    EXPECT_EQ(view.geometry().visibleBars(), 2u);
    const ChartGeometry::BarChart chart = view.geometry();
    const int y = int(std::round(chart.yForValue(bars.goal)));
    EXPECT_GT(pixelsNear(view.grab().toImage().copy(0, y - 1, view.width(), 3), kTarget, 40), 50);
}

// Each case is built, drawn, dragged and clicked. Apart from the image not being null, the test
// asks only that the view gets through; the clicks it may report are not checked.
TEST_F(BarChartTest, ExtremeAnswersDrawWithoutFault) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<double> values;
        long realBars;
        double maxValue, goal;
    };
    // The second case claims 9 real bars but holds 2 values, so the view has to limit itself to
    // the record count. The last has 3653 days, ten years with three leap days, plus the usual 30
    // empty bars: 3683.
    const std::vector<Case> cases = {
        {"nothing at all", {}, 0, 0, 0},
        {"more real bars than bars", {1, 2}, 9, 11, 8},
        {"zero maximum", {0, 0, 0}, 3, 0, 8},
        {"bars over the maximum", {500, 1e300}, 2, 11, 1e300},
        {"huge maximum", {1e300, 5}, 2, 1e300, 8},
        {"not numbers", {nan, inf, -inf, -4}, 4, nan, inf},
        {"ten years of days", std::vector<double>(3683, 7), 3653, 11, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bars.values = c.values;
        bars.realBars = c.realBars;
        bars.maxValue = c.maxValue;
        bars.goal = c.goal;
        view.configureHost();
        EXPECT_FALSE(view.grab().toImage().isNull());
        drag(view, {300, 100}, {100, 100});
        click(view, {300, 150});
    }
}

struct Slices : KTPieChartViewDataSource {
    std::vector<double> shares;
    bool palette = false; // the report's own colours, else red and blue
    long numberOfRecords(const KTPieChartView&) const override { return long(shares.size()); }
    QColor pieChartViewColorForRecordIndex(const KTPieChartView&, long index) const override {
        if (palette) return pieChartColorAtIndex(index);
        return index == 0 ? QColor(Qt::red) : QColor(Qt::blue);
    }
    double numberForPlotRecordIndex(long index) const override { return shares[std::size_t(index)]; }
};

TEST(PieChartView, SlicesRunClockwiseFromTheEastAndNoneDrawNothing) {
    Slices slices;
    KTPieChartView view;
    view.resize(400, 200);
    view.setDataSource(&slices);
    view.configurateHost();
    const QImage empty = view.grab().toImage();
    // Both counts are zero or more, so a sum of zero means that neither colour appears.
    EXPECT_EQ(pixelsNear(empty, Qt::red, 60) + pixelsNear(empty, Qt::blue, 60), 0);

    // The first quarter turn is red. It starts at the east and, as y grows downwards, clockwise
    // leads it to the south; blue fills the other three quarters.
    slices.shares = {0.25, 0.75};
    view.configurateHost();
    const QImage image = view.grab().toImage();
    const QPoint centre(112, 100); // 0.28 of the width, half the height; radius 75
    EXPECT_EQ(image.pixelColor(centre + QPoint(30, 30)), QColor(Qt::red));  // south-east quarter
    EXPECT_EQ(image.pixelColor(centre + QPoint(-30, 30)), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(centre + QPoint(30, -30)), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(centre + QPoint(0, 80)), QColor(Qt::blue)); // outside the radius
}

TEST(LegendView, EntriesShowTitlesAsPlainTextInOneOrTwoColumns) {
    KTLegendView legend;
    legend.resize(300, 260);
    std::vector<KTPieObject> objects;
    for (int index = 0; index < 7; ++index)
        objects.push_back({0.1, "<b>task</b> " + std::to_string(index), index + 1});
    // Six entries still fit one column at the full width of 300. The seventh, added further down,
    // halves the width to 150 and starts again at the top of the second column.
    legend.setPieObjects({objects.begin(), objects.begin() + 6}, true);
    ASSERT_EQ(legend.entries().size(), 6u);
    EXPECT_EQ(legend.entries()[5]->geometry(), QRect(0, 5 * KTLegendPartView::kHeight, 300, KTLegendPartView::kHeight));

    legend.setPieObjects(objects, true);
    ASSERT_EQ(legend.entries().size(), 7u);
    EXPECT_EQ(legend.entries()[5]->geometry(), QRect(0, 5 * KTLegendPartView::kHeight, 150, KTLegendPartView::kHeight));
    EXPECT_EQ(legend.entries()[6]->geometry(), QRect(150, 0, 150, KTLegendPartView::kHeight));
    const KTLegendPartView& entry = *legend.entries()[0];
    EXPECT_EQ(entry.partTitleField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(entry.partTitleField()->fullText(), QStringLiteral("<b>task</b> 0"));
    EXPECT_EQ(entry.progressField()->textFormat(), Qt::PlainText);
    // The tooltip may be plain text, or rich text with the title escaped. What fails is rich text
    // that carries the title's raw tag, because Qt would then render it as markup.
    EXPECT_FALSE(Qt::mightBeRichText(entry.toolTip()) && entry.toolTip().contains(QLatin1String("<b>")));
}

// A long title in the second column was cut mid-letter at the window's edge.
TEST(LegendView, ALongTitleEndsInAnEllipsisWithinItsEntry) {
    KTLegendView legend;
    legend.resize(300, 260);
    const std::string title = "Prepare the quarterly figures for the board meeting in the spring";
    // Seven entries force the two-column layout, which leaves each title the narrower space.
    std::vector<KTPieObject> objects(7, KTPieObject{0.1, title, 1});
    legend.setPieObjects(objects, true);
    for (const KTLegendPartView* entry : legend.entries()) {
        const ElidedLabel& shown = *entry->partTitleField();
        EXPECT_EQ(shown.fullText().toStdString(), title);
        EXPECT_TRUE(shown.text().endsWith(QChar(0x2026))) << shown.text().toStdString();
        // The width is measured in the label's own font, so the check holds whichever font the
        // machine supplies.
        EXPECT_LE(shown.fontMetrics().horizontalAdvance(shown.text()), shown.contentsRect().width());
    }
}

TEST(LegendView, ProgressTextRoundsTheShareAndNamesTheAmount) {
    struct Case {
        KTPieObject object;
        bool intervals;
        const char* text;
    };
    // The amount is a count of intervals when the flag is set, else seconds: 5400 is 90 minutes,
    // shown as 1:30. Shares round to the nearest percent, 33.6 to 34 and 0.4 to 0, while 59
    // seconds are cut to 0:00, not rounded up to a minute.
    const std::vector<Case> cases = {
        {{0.336, "", 1}, true, "34% (1 interval)"},
        {{0.004, "", 2}, true, "0% (2 intervals)"},
        {{1.0, "", 5400}, false, "100% (1:30 hours)"},
        {{0.5, "", 59}, false, "50% (0:00 hours)"},
    };
    for (const Case& c : cases) EXPECT_EQ(KTLegendView::progressText(c.object, c.intervals), QString::fromUtf8(c.text));
}

struct TabChanges : KTGraphTypeControlDelegate {
    std::vector<std::int64_t> tabs;
    void graghTypeControlDidChangeSelectedTab(std::int64_t tab) override { tabs.push_back(tab); }
};

TEST(GraphTypeControl, AClickNotifiesOnlyWhenItChangesTheTab) {
    TabChanges changes;
    KTGraphTypeControl control;
    control.setDelegate(&changes);
    const QPointF bar(control.width() * 0.25, control.height() / 2.0), pie(control.width() * 0.75, control.height() / 2.0);
    click(control, bar); // already the bars
    click(control, pie);
    click(control, pie);
    control.selectTab(0); // from the model: silent
    click(control, bar);
    click(control, pie);
    // Of the five clicks only the first and the last on the pie change the tab. The repeated one
    // finds it chosen already, and the bar click after selectTab(0) finds the bars chosen.
    EXPECT_EQ(changes.tabs, (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(control.tab(), 1);
}

TEST(GraphTypeControl, TheChosenHalfShowsItsIconInColour) {
    KTGraphTypeControl control;
    const QColor chosen(0x5A, 0xD1, 0xB6);
    // QRect::right() is the last column inside the rectangle, so the other half begins one further
    // on and the two neither overlap nor leave a gap.
    const QRect barHalf = control.barHalf(), pieHalf(barHalf.right() + 1, 0, control.width() - barHalf.width(), control.height());
    for (std::int64_t tab : {0, 1}) {
        control.selectTab(tab);
        const QImage image = control.grab().toImage();
        EXPECT_GT(pixelsNear(image.copy(tab == 0 ? barHalf : pieHalf), chosen, 30), 20);
        // The half not chosen must hold no pixel of the colour at all, which also catches an icon
        // that stays coloured after the tab has changed.
        EXPECT_EQ(pixelsNear(image.copy(tab == 0 ? pieHalf : barHalf), chosen, 30), 0);
    }
}

// ---- Goldens: DejaVu Sans, light -------------------------------------------------------------

TEST_F(BarChartTest, GoldenSevenDayBarsWithTheTargetLine) {
    EXPECT_TRUE(matchesGolden(view.grab().toImage(), QStringLiteral("report-day-bars")));
}

TEST_F(BarChartTest, GoldenWeekBarsScrolledSideways) {
    bars.values.clear();
    // The formula gives uneven but repeatable heights, 0, 7, 14, 2, 9 and so on. None exceeds 18,
    // which stays below the maximum of 22.
    for (int week = 0; week < 40; ++week) bars.values.push_back((week * 7) % 19);
    bars.realBars = 40;
    bars.values.resize(70, 0);
    bars.maxValue = 22;
    bars.label = QStringLiteral("%1 Nov"); // as "d MMM" writes a week's first day
    view.configureHost();
    drag(view, {450, 100}, {150, 100});
    // If the drag has not panned the chart, the test stops here rather than compare an unscrolled
    // image with the golden.
    ASSERT_GT(view.panLocation(), 1);
    EXPECT_TRUE(matchesGolden(view.grab().toImage(), QStringLiteral("report-week-bars-scrolled")));
}

TEST(ChartGoldens, SevenSlicesBesideATwoColumnLegend) {
    // Laid out as the reports window lays out its chart area.
    QWidget area;
    // The area paints its own white ground, so the golden does not depend on the desktop's
    // palette.
    area.setAutoFillBackground(true);
    area.setPalette(QPalette(Qt::white));
    area.resize(700, 320);
    Slices slices;
    slices.palette = true;
    // The seven shares add up to 1, so the slices close the circle, and seven entries bring the
    // legend to two columns.
    slices.shares = {0.3, 0.2, 0.15, 0.12, 0.1, 0.08, 0.05};
    // The pie and the legend are children of the area, so grabbing the area draws them too.
    // Declared after it, they are destroyed first and leave their parent before it would delete
    // them.
    KTPieChartView pie(&area);
    pie.setGeometry(area.rect());
    pie.setDataSource(&slices);
    pie.configurateHost();
    KTLegendView legend(&area);
    legend.setGeometry(392, 30, 294, 280);
    std::vector<KTPieObject> objects;
    for (std::size_t index = 0; index < slices.shares.size(); ++index)
        objects.push_back({slices.shares[index], "Task " + std::to_string(index + 1), int(slices.shares[index] * 40)});
    legend.setPieObjects(objects, true);
    EXPECT_TRUE(matchesGolden(area.grab().toImage(), QStringLiteral("report-pie-legend")));
}

TEST(ChartGoldens, BothTabsOfTheChartSwitch) {
    KTGraphTypeControl control;
    // std::pair deduces a plain const char* from each literal. Both elements thus have the same
    // type despite names of different length, as the braced list requires.
    for (const auto& [tab, name] : {std::pair{0, "report-switch-bars"}, std::pair{1, "report-switch-pie"}}) {
        control.selectTab(tab);
        EXPECT_TRUE(matchesGolden(control.grab().toImage(), QLatin1String(name)));
    }
}

} // namespace
