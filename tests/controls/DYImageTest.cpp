/*
 * Checks the nine-part stretching of DYImage by reading back pixels. A small picture with nine
 * differently coloured parts goes through ImagePlus to get a stretchable image, which is drawn
 * onto a transparent canvas with a margin around the target. The tests then look at the cut
 * slices, at where the colours landed, at the margin, and at the rendering kept by the
 * operation-and-fraction drawing call. A QPainter has to be finished before its canvas is read,
 * which is why several drawings sit in blocks of their own.
 */
#include "controls/DYImage.h"

#include "controls/ImagePlus.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Insets top 8, left 6, bottom 4, right 10 on a 30 x 24 picture whose nine parts each have their
// own colour, so every pixel of a drawing tells which part it came from.
constexpr DYEdgeInsets kInsets{8, 6, 4, 10};
constexpr QSize kPicture(30, 24);

// The column sets red and the row sets green, in steps of 80 from 40, so row 2, column 1 gives
// (120, 200, 200) and no two parts share a colour.
QColor partColour(int row, int column) {
    return QColor(40 + 80 * column, 40 + 80 * row, 200);
}

// Which of the three bands (0 start, 1 middle, 2 end) a coordinate lies in.
int band(double at, double start, double length, double end) {
    // The end band starts at length - end: with length 30 and end 10, coordinate 19 is still
    // middle and 20 is end. Where the two bands would overlap, the start band wins because it is
    // tested first.
    return at < start ? 0 : at >= length - end ? 2 : 1;
}

QImage ninePartPicture() {
    QImage image(kPicture, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                                partColour(band(y, kInsets.top, kPicture.height(), kInsets.bottom),
                                           band(x, kInsets.left, kPicture.width(), kInsets.right)));
    return image;
}

// The number of pixels of the rectangle that do not show the part their place belongs to, and
// of those around it that are not left transparent.
int misplacedPixels(const QImage& canvas, const QRect& rect) {
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor pixel = canvas.pixelColor(x, y);
            if (!rect.contains(x, y)) {
                wrong += pixel.alpha() != 0;
                continue;
            }
            // The bands are measured from the rectangle's own size while the insets stay fixed. At
            // 64 wide the middle column runs from 6 to 53, and a corner that had been scaled would
            // show up as wrong pixels.
            const QColor expected = partColour(band(y - rect.y(), kInsets.top, rect.height(), kInsets.bottom),
                                               band(x - rect.x(), kInsets.left, rect.width(), kInsets.right));
            wrong += pixel != expected;
        }
    return wrong;
}

// The picture's own size, one larger both ways, and one wider but lower: at height 17 the middle
// row has to shrink from 12 pixels to 17 - 8 - 4 = 5.
const std::vector<QSize> kSizes = {{30, 24}, {64, 40}, {101, 17}};

QImage canvasAround(QSize size) {
    // Drawing at (5, 7) on this canvas leaves 5 pixels free left and right and 7 above and below,
    // where stray paint can be seen.
    return ImagePlus::imageWithColorSize(Qt::transparent, size + QSize(10, 14));
}

TEST(DYImage, SlicesAreCutFromBottomUpRectangles) {
    auto image = ImagePlus::stretchableImageWithEdgeInsets(ninePartPicture(), kInsets);
    const DYImage::Slices slices = image->sliceImages();
    // Listed row by row, as the slices are. The middle column is 30 - 6 - 10 = 14 wide and the
    // middle row 24 - 8 - 4 = 12 high.
    const std::vector<QSize> sizes = {{6, 8},   {14, 8}, {10, 8}, {6, 12}, {14, 12},
                                      {10, 12}, {6, 4},  {14, 4}, {10, 4}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(slices[i].size(), sizes[i]);
        EXPECT_EQ(slices[i].pixelColor(0, 0), partColour(i / 3, i % 3));
        EXPECT_EQ(slices[i].pixelColor(sizes[i].width() - 1, sizes[i].height() - 1),
                  partColour(i / 3, i % 3));
    }
    // A rectangle without width yields a null image.
    EXPECT_TRUE(image->sliceFromRect({0, 0, 0, 5}).isNull());

    const auto capped = ImagePlus::stretchableImageWithLeftCapWidthTopCapHeight(ninePartPicture(), 6, 8);
    // The caps are mirrored to the far sides: top 8 also gives bottom 8, and left 6 also gives
    // right 6.
    EXPECT_EQ(capped->stretchInsets().bottom, 8);
    EXPECT_EQ(capped->stretchInsets().right, 6);
    // New insets cut new parts.
    image->setStretchInsets({2, 2, 2, 2});
    EXPECT_EQ(image->sliceImages()[0].size(), QSize(2, 2));
}

TEST(DYImage, CornersStayUnstretchedAtEverySize) {
    auto image = ImagePlus::stretchableImageWithEdgeInsets(ninePartPicture(), kInsets);
    for (const QSize& size : kSizes) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        QImage direct = canvasAround(size);
        {
            QPainter painter(&direct);
            image->drawInRect(painter, QRect(QPoint(5, 7), size));
        }
        EXPECT_EQ(misplacedPixels(direct, QRect(QPoint(5, 7), size)), 0);

        // The same expectations hold for the drawing call that keeps its rendering; the size it
        // keeps must follow the latest size drawn.
        QImage cached = canvasAround(size);
        {
            QPainter painter(&cached);
            image->drawInRectOperationFraction(painter, QRect(QPoint(5, 7), size),
                                               QPainter::CompositionMode_SourceOver, 1);
        }
        EXPECT_EQ(misplacedPixels(cached, QRect(QPoint(5, 7), size)), 0);
        EXPECT_EQ(image->cachedImageSize(), size);
    }
}

// Caps wider than the rectangle, or insets that make no sense, still paint only inside it.
TEST(DYImage, NothingIsPaintedOutsideTheRectangle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        DYEdgeInsets insets;
        QSize size;
    };
    // In the first case the side caps need 6 + 10 = 16 of 12 pixels, and top and bottom need 8 + 4
    // = 12 of 8. What appears inside the rectangle is left open here; the count covers the margin.
    const Case cases[] = {
        {"caps wider and taller than the rectangle", kInsets, {12, 8}},
        {"negative insets", {-5, -5, -5, -5}, {40, 30}},
        {"insets larger than the picture", {50, 50, 50, 50}, {40, 30}},
        {"not a number", {nan, nan, nan, nan}, {40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ImagePlus::stretchableImageWithEdgeInsets(ninePartPicture(), c.insets);
        QImage canvas = canvasAround(c.size);
        const QRect rect(QPoint(5, 7), c.size);
        {
            QPainter painter(&canvas);
            image->drawInRect(painter, rect);
        }
        int outside = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                outside += !rect.contains(x, y) && canvas.pixelColor(x, y).alpha() != 0;
        EXPECT_EQ(outside, 0);
    }
}

TEST(DYImage, TheRenderingIsKeptForOneSize) {
    auto image = ImagePlus::stretchableImageWithEdgeInsets(ninePartPicture(), kInsets);
    QImage canvas = canvasAround({64, 40});
    QPainter painter(&canvas);
    image->drawInRectOperationFraction(painter, QRect(0, 0, 64, 40), QPainter::CompositionMode_SourceOver, 1);
    // QImage's cache key identifies its contents, so an equal key after the second drawing shows
    // that the rendering was reused. Position and fraction differ there but the size does not; the
    // later 30 x 24 drawing must replace it.
    const qint64 first = image->cachedImage().cacheKey();
    image->drawInRectOperationFraction(painter, QRect(3, 3, 64, 40), QPainter::CompositionMode_SourceOver,
                                       0.5);
    EXPECT_EQ(image->cachedImage().cacheKey(), first);
    image->drawInRectOperationFraction(painter, QRect(0, 0, 30, 24), QPainter::CompositionMode_SourceOver, 1);
    EXPECT_NE(image->cachedImage().cacheKey(), first);
    EXPECT_EQ(image->cachedImageSize(), QSize(30, 24));
}

} // namespace
