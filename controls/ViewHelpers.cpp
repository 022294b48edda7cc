#include "ViewHelpers.h"

#include "YUpGeometry.h"
#include "ZKColors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ViewFrame {

QRectF frame(const QWidget* view) {
    const QRectF geometry = view->geometry();
    if (const QWidget* parent = view->parentWidget(); parent && !view->isWindow())
        return YUpGeometry::fromQt(geometry, parent->height());
    return YUpGeometry::screenFromQt(geometry);
}

void setFrame(QWidget* view, const QRectF& frame) {
    QRectF geometry;
    if (const QWidget* parent = view->parentWidget(); parent && !view->isWindow())
        geometry = YUpGeometry::toQt(frame, parent->height());
    else
        geometry = YUpGeometry::screenToQt(frame);
    view->setGeometry(geometry.toRect());
}

QPointF center(const QWidget* view) {
    const QRectF f = frame(view);
    return {f.x() + f.width() * 0.5, f.y() + f.height() * 0.5};
}

namespace {

// Changes the y-up frame in place.
template <typename Change> void changeFrame(QWidget* view, Change change) {
    QRectF f = frame(view);
    change(f);
    setFrame(view, f);
}

} // namespace

void setX(QWidget* view, double x) {
    changeFrame(view, [x](QRectF& f) { f.moveLeft(x); });
}
void setY(QWidget* view, double y) {
    changeFrame(view, [y](QRectF& f) { f.moveTop(y); });
}
void setWidth(QWidget* view, double width) {
    changeFrame(view, [width](QRectF& f) { f.setWidth(width); });
}
void setHeight(QWidget* view, double height) {
    changeFrame(view, [height](QRectF& f) { f.setHeight(height); });
}
void setSize(QWidget* view, QSizeF size) {
    changeFrame(view, [size](QRectF& f) { f.setSize(size); });
}

} // namespace ViewFrame

std::optional<QPainterPath> newCGPathRef(const std::vector<BezierElement>& elements) {
    if (elements.empty()) return std::nullopt;
    QPainterPath path;
    bool lastSubpathClosed = true;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const BezierElement& element = elements[i];
        switch (element.kind) {
        case BezierElement::Kind::MoveTo:
            path.moveTo(element.points[0]);
            break;
        case BezierElement::Kind::LineTo:
            path.lineTo(element.points[0]);
            lastSubpathClosed = false;
            break;
        case BezierElement::Kind::CurveTo:
            path.cubicTo(element.points[0], element.points[1], element.points[2]);
            lastSubpathClosed = false;
            break;
        case BezierElement::Kind::Close:
            path.closeSubpath();
            if (i + 1 == elements.size()) return path;
            lastSubpathClosed = true;
            break;
        }
    }
    if (!lastSubpathClosed) path.closeSubpath();
    return path;
}

void setTextColor(QAbstractButton* button, const QColor& color) {
    setPaletteColor(button, QPalette::ButtonText, color);
}

bool isExpanded(const QComboBox* comboBox) {
    return comboBox->view()->isVisible();
}

void setExpanded(QComboBox* comboBox, bool expanded) {
    if (expanded)
        comboBox->showPopup();
    else
        comboBox->hidePopup();
}

double userSpaceScaleFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}
