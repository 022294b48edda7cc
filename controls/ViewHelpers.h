#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

class QAbstractButton;
class QColor;
class QComboBox;
class QWidget;

// Frame geometry by single values, in the y-up coordinates of the widget's parent (for a window:
// the desktop's), as the drawings' code speaks of frames. Setting one value keeps the other three,
// so a new height keeps the bottom edge where it is.
namespace ViewFrame {

QRectF frame(const QWidget* view);
void setFrame(QWidget* view, const QRectF& frame);

inline QPointF origin(const QWidget* view) {
    return frame(view).topLeft(); // the y-up origin: the smallest x and y
}
inline QSizeF size(const QWidget* view) {
    return frame(view).size();
}
inline double x(const QWidget* view) {
    return frame(view).x();
}
inline double y(const QWidget* view) {
    return frame(view).y();
}
inline double width(const QWidget* view) {
    return frame(view).width();
}
inline double height(const QWidget* view) {
    return frame(view).height();
}
// (x + width × 0.5, y + height × 0.5).
QPointF center(const QWidget* view);

void setX(QWidget* view, double x);
void setY(QWidget* view, double y);
void setWidth(QWidget* view, double width);
void setHeight(QWidget* view, double height);
// Width and height; the origin stays.
void setSize(QWidget* view, QSizeF size);

} // namespace ViewFrame

// One element of a bezier path: a move, a line or a cubic curve to `points[0]` (a curve's control
// points first: points[0], points[1], end point points[2]), or the close of the current subpath.
struct BezierElement {
    enum class Kind { MoveTo, LineTo, CurveTo, Close };
    Kind kind = Kind::MoveTo;
    QPointF points[3];
};

// The painter path of the elements with its last subpath closed when it was left open; none for
// no elements.
std::optional<QPainterPath> newCGPathRef(const std::vector<BezierElement>& elements);

// The button's title in that colour.
void setTextColor(QAbstractButton* button, const QColor& color);

// Whether the combo box's list is open; opening or closing it.
bool isExpanded(const QComboBox* comboBox);
void setExpanded(QComboBox* comboBox, bool expanded);

// The device pixel ratio of the primary screen (1 without a screen).
double userSpaceScaleFactor();
