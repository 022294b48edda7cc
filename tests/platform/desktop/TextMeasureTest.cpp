/*
 * Checks how text is measured and cut for a column: wrapped heights, truncation to a width with or
 * without quotes, and widths that are negative, zero, NaN or huge. Expected values are computed
 * from the metrics of the same font, so no pixel numbers are tied to one version of it. The last
 * test is apart from these and drives mainWindow through a replaceable source function.
 */
#include "platform/desktop/MainWindow.h"
#include "platform/desktop/TextMeasure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QFont testFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the screen's resolution.
    font.setPixelSize(13);
    return font;
}

TEST(TextMeasure, HeightsGrowByWholeLinesAsTheColumnNarrows) {
    const QFont font = testFont();
    const qreal line = QFontMetricsF(font).lineSpacing();
    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    struct Case {
        const char* name;
        QString text;
        qreal width;
        // The exact number of lines, or 0 where it is left open: then empty text must have height
        // 0 and other text at least about three lines.
        int lines;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), 100, 0},
        {"one line", QStringLiteral("one"), 100, 1},
        {"a line feed", QStringLiteral("one\ntwo"), 500, 2},
        {"a word wider than the column breaks inside", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 40, 0},
        {"words wrap", words, QFontMetricsF(font).horizontalAdvance(QStringLiteral("three four ")), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qreal height = heightForWidth(c.text, font, c.width);
        // The height for drawing is 4 more even for empty text, where 0 becomes 4.
        EXPECT_DOUBLE_EQ(heightForStringDrawing(c.text, font, c.width), height + 4);
        if (c.lines > 0) {
            EXPECT_NEAR(height, c.lines * line, c.lines * 1.0 + 0.5); // lines are whole pixels
        } else if (!c.text.isEmpty()) {
            EXPECT_GE(height, 3 * line - 1.5) << "wrapped onto several lines";
        } else {
            EXPECT_EQ(height, 0);
        }
    }
}

TEST(TextMeasure, TruncatesToAPrefixThatFitsWithItsQuotes) {
    const QFont font = testFont();
    const QFontMetricsF metrics(font);
    const QString title = QStringLiteral("Write the quarterly report");
    EXPECT_EQ(stringByTruncatingToWidth(title, 1000, font, false), title);
    EXPECT_EQ(stringByTruncatingToWidth(title, 1000, font, true), QStringLiteral("\"%1\"").arg(title));
    for (bool quotes : {false, true}) {
        SCOPED_TRACE(quotes);
        // Room for eleven characters of the title, so the ellipsis, and the two quotes if asked
        // for, must push out some of its text.
        const qreal width = metrics.horizontalAdvance(QStringLiteral("Write the q"));
        const QString cut = stringByTruncatingToWidth(title, width, font, quotes);
        EXPECT_LE(metrics.horizontalAdvance(cut), width);
        QString inner = cut;
        if (quotes) {
            // The quotes stay whole when the text is cut: the closing one follows the ellipsis.
            ASSERT_TRUE(cut.startsWith(QLatin1Char('"')) && cut.endsWith(QLatin1Char('"')));
            inner = cut.mid(1, cut.size() - 2);
        }
        // The ellipsis is the single character U+2026, so chopped(1) removes it and leaves the
        // part that must begin the title.
        ASSERT_TRUE(inner.endsWith(QChar(0x2026)));
        EXPECT_TRUE(title.startsWith(inner.chopped(1))) << inner.toStdString();
        EXPECT_FALSE(inner.chopped(1).isEmpty());
    }
}

TEST(TextMeasure, HostileTextAndWidthsGiveBoundedAnswers) {
    const QFont font = testFont();
    const QFontMetricsF metrics(font);
    const qreal line = metrics.lineSpacing();
    // 200,000 characters, measured at every width below, including those too narrow for one
    // letter.
    const QString huge = QString(QStringLiteral("word ")).repeated(40000);
    for (qreal width : {-5.0, 0.0, 1.0, std::numeric_limits<qreal>::quiet_NaN(), 1e12}) {
        SCOPED_TRACE(width);
        const qreal height = heightForWidth(QStringLiteral("a\nb"), font, width);
        EXPECT_TRUE(std::isfinite(height));
        // The line feed alone asks for two lines, whatever the width; 2 pixels allow for rounding.
        EXPECT_GE(height, 2 * line - 2);
        EXPECT_TRUE(std::isfinite(heightForWidth(huge, font, width)));
    }
}

TEST(TextMeasure, TruncationGivesOneLineWithinTheWidth) {
    // Quotes narrower columns could not hold were added all the same, and the text's line ends
    // stayed in the one line it gives.
    const QFont font = testFont();
    const QFontMetricsF metrics(font);
    for (qreal width : {-5.0, 0.0, 1.0, std::numeric_limits<qreal>::quiet_NaN()})
        for (bool quotes : {false, true}) {
            const QString cut = stringByTruncatingToWidth(QStringLiteral("Write the report"), width, font, quotes);
            // Negative and NaN widths count as 0. Half a pixel is allowed for rounding, so a width
            // of 1 admits at most 1.5.
            EXPECT_LE(metrics.horizontalAdvance(cut), std::max(0.0, std::isnan(width) ? 0.0 : width) + 0.5)
                << width << " " << cut.toStdString();
        }
    // A carriage return with its line feed is one line end and gives one space, not two.
    EXPECT_EQ(stringByTruncatingToWidth(QStringLiteral("first\r\nsecond\rthird\nfourth"), 1000, font, false),
              QStringLiteral("first second third fourth"));
    for (const QString& text : {QStringLiteral("first\nsecond"), QStringLiteral("first\r\nsecond"),
                                QString(QStringLiteral("x\n")).repeated(5000)}) {
        // At 1000 the two short texts fit uncut, so line ends must go there too and not just where
        // text is cut.
        for (qreal width : {30.0, 1000.0}) {
            const QString cut = stringByTruncatingToWidth(text, width, font, true);
            EXPECT_FALSE(cut.contains(QLatin1Char('\n')) || cut.contains(QLatin1Char('\r')))
                << cut.left(40).toStdString();
            EXPECT_LE(metrics.horizontalAdvance(cut), width + 0.5);
        }
    }
}

TEST(MainWindow, IsTheDelegatesWindowWhileItHasOne) {
    EXPECT_EQ(mainWindow(), nullptr);
    QWidget window;
    QWidget* shown = nullptr;
    // The source is asked again on each call: shown changes below without a new registration, and
    // mainWindow follows it.
    setMainWindowSource([&shown] { return shown; });
    EXPECT_EQ(mainWindow(), nullptr);
    shown = &window;
    EXPECT_EQ(mainWindow(), &window);
    // The source refers to a local variable, so it is taken away before the test returns.
    setMainWindowSource(nullptr);
    EXPECT_EQ(mainWindow(), nullptr);
}

} // namespace
