#pragma once

#include <QColor>
#include <QEvent>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;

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

// ---------------------------------------------------------------------------------------------
// The view hierarchy: a view's subviews are its child widgets in their order; its superview is
// its parent widget; a window's first responder is the window's focus widget.

// The topmost ancestor; none for a view without a parent (a window).
QWidget* rootView(QWidget* view);

// The first view of the subtree, the view itself first and then each child's subtree in order,
// that matches; none when nothing does.
QWidget* findSubview(QWidget* view, const std::function<bool(const QWidget*)>& match);
// Every view of the subtree that matches, in the same order.
QList<QWidget*> findSubviews(QWidget* view, const std::function<bool(const QWidget*)>& match);

// Whether the view's class name contains the text.
bool isObjectClassContainString(const QWidget* view, const char* text);
// The first view of the subtree whose class name contains the text.
QWidget* subviewWithClassName(QWidget* view, const char* text);
// The first view of the subtree that is a T (or a subclass); every such view.
template <typename T> T* subviewWithClass(QWidget* view) {
    return static_cast<T*>(findSubview(view, [](const QWidget* v) { return qobject_cast<const T*>(v); }));
}
template <typename T> QList<T*> subviewsWithClass(QWidget* view) {
    QList<T*> found;
    for (QWidget* v : findSubviews(view, [](const QWidget* v) { return qobject_cast<const T*>(v); }))
        found.append(static_cast<T*>(v));
    return found;
}
// The nearest ancestor whose class name is exactly `name`; none when no ancestor has it.
QWidget* superViewWithClassName(QWidget* view, const char* name);
// Writes the class name of the view and of every view of its subtree, in the same order, to the
// system log (Qt's message handler), one line each.
void logAllSubviews(QWidget* view);

// Whether a mouse button went down: a press, or the second of two quick clicks, which Qt sends as
// a double click with no press of its own.
bool isMouseButtonDown(QEvent::Type type);

// Whether the view is its window's focus widget.
bool isFirstResponder(const QWidget* view);
// Also when the view edits through another widget that holds the focus (its focus proxy, as a
// spin box edits through its line edit).
bool isFirstResponderNew(const QWidget* view);
// The first view of the subtree that is its window's focus widget.
QWidget* findFirstResponder(QWidget* view);

// With a colour, the view fills its background with it; none changes nothing.
void setBackgroundColor(QWidget* view, const std::optional<QColor>& color);

// Takes the view out of its parent; it is deleted once control returns to the event loop, since the
// view may be the one whose event asked for this.
void removeFromSuperview(QWidget* view);
// Removes every child widget from the view, as removeFromSuperview does.
void removeAllSubViews(QWidget* view);

// How `addSubview` places a subview in the view's layout (a vertical box made on first use).
enum class SubviewAlignment {
    FitToSize,  // fills the view
    FitToWidth, // the view's width at its own height, below the subview added before it
    None,       // only added: no layout
};
void addSubview(QWidget* view, QWidget* subview, SubviewAlignment alignment);
