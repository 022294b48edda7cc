/*
 * Draws the timer screen's artwork in code instead of loading it from image files. A single lookup
 * by name picks the painter function and, for the round button's symbols, the colour. Each painter
 * function starts from a transparent double-resolution canvas and draws on it in logical points.
 * Nothing is cached here: colours are looked up again on every call, so a caller must ask again to
 * pick up a changed appearance.
 */
#include "screens/TimerScreenImages.h"

#include "platform/desktop/ZKColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Takes the size in points: 32 x 35 gives 64 x 70 pixels, and the ratio of 2 lets the painters
// keep using point coordinates.
QImage canvas(int width, int height) {
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage has uninitialised pixels, so without this fill the background would be noise.
    image.fill(Qt::transparent);
    return image;
}

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A right-pointing triangle with rounded corners, a little right of centre to look centred.
QImage play(const QColor& color) {
    QImage image = canvas(32, 35);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline has the fill's colour, so its round joins soften the corners and grow the shape
    // by 1.5 on each side: the left edge at 11 shows at 9.5.
    painter.setPen(roundPen(color, 3));
    painter.setBrush(color);
    const QPointF triangle[] = {{11, 9}, {25, 17.5}, {11, 26}};
    painter.drawPolygon(triangle, 3);
    return image;
}

QImage pause(const QColor& color) {
    QImage image = canvas(32, 35);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without an outline the bars stay exactly 5 wide, at 9 to 14 and 18 to 23, symmetric about
    // the centre, 16.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(9, 9, 5, 17), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(18, 9, 5, 17), 1.5, 1.5);
    return image;
}

QImage cross(const QColor& color) {
    QImage image = canvas(32, 35);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(roundPen(color, 3));
    painter.drawLine(QPointF(10, 11.5), QPointF(22, 23.5));
    painter.drawLine(QPointF(22, 11.5), QPointF(10, 23.5));
    return image;
}

QImage arrows() {
    QImage image = canvas(17, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(roundPen(colorNamed("popup_arrow_color", QColor(0x7B, 0x7B, 0x7B)), 1.5));
    const QPointF up[] = {{5, 10}, {8.5, 6.5}, {12, 10}};
    const QPointF down[] = {{5, 14}, {8.5, 17.5}, {12, 14}};
    painter.drawPolyline(up, 3);
    painter.drawPolyline(down, 3);
    return image;
}

QImage newsBadge() {
    QImage image = canvas(12, 12);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring in the background colour straddles the circle's edge, reaching from 0.25 to 11.75,
    // so it still fits the 12-point canvas.
    painter.setPen(QPen(colorNamed("main_back_color", Qt::white), 1.5));
    painter.setBrush(applicationRed());
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return image;
}

// The screen's small buttons, in the label colour.
QImage button(std::string_view name) {
    QImage image = canvas(28, 28);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(roundPen(colorNamed("main_label_color", colorWithHEX(0x7B7B7B)), 1.6));
    if (name == "skip") {
        const QPointF first[] = {{8, 8}, {14, 14}, {8, 20}};
        const QPointF second[] = {{14, 8}, {20, 14}, {14, 20}};
        painter.drawPolyline(first, 3);
        painter.drawPolyline(second, 3);
    } else if (name == "done") {
        painter.drawEllipse(QRectF(4, 4, 20, 20));
        const QPointF tick[] = {{9, 14.5}, {12.5, 18}, {19, 10.5}};
        painter.drawPolyline(tick, 3);
    } else if (name == "list") {
        for (double y : {9.0, 14.0, 19.0}) {
            // The round cap turns this point into a dot as wide as the pen, 1.6.
            painter.drawPoint(QPointF(6, y));
            painter.drawLine(QPointF(10, y), QPointF(22, y));
        }
    } else if (name == "options") {
        // Filled as well as outlined, each dot has a radius of 1.2 plus half the pen, 2 in all.
        painter.setBrush(painter.pen().color());
        for (double x : {8.0, 14.0, 20.0})
            painter.drawEllipse(QPointF(x, 14), 1.2, 1.2);
    }
    return image;
}

} // namespace

QImage timerScreenImage(std::string_view name) {
    const QColor red = applicationRed();
    const QColor green = applicationGreen();
    if (name == "Play") return play(red);
    if (name == "Play_green") return play(green);
    if (name == "pause") return pause(red);
    if (name == "cross") return cross(green);
    if (name == "arrows") return arrows();
    if (name == "news_icon") return newsBadge();
    // Names are checked here because button() would return a blank 28 x 28 image, not a null one,
    // for a name it doesn't know.
    if (name == "skip" || name == "done" || name == "list" || name == "options") return button(name);
    return {};
}
