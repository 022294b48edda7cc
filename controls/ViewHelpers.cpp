/*
 * Helpers that let code written in terms of y-up frames and view trees work on Qt widgets. The
 * ViewFrame setters read the whole frame, change one part and write it back, so coordinates are
 * converted only in frame() and setFrame(). The tree searches share one recursive walk,
 * collectSubviews(), which either stops at its first match or gathers them all. The rest are small
 * wrappers around focus, palette, parent and layout calls.
 */
#include "controls/ViewHelpers.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/ZKColors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

namespace ViewFrame {

QRectF frame(const QWidget* view) {
    const QRectF geometry = view->geometry();
    // A dialog can have a parent and still be placed on the desktop, so isWindow() decides as
    // well. In a parent 100 high, a child at Qt y 10 with height 20 has the y-up y 100 - 10 - 20 =
    // 70.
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
    // Widgets sit on whole pixels, so a fraction is lost here: after setX(view, 10.4), x(view)
    // gives 10.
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
    // QRectF's top is its smallest y, which in a y-up frame is the lower edge; moveTop() keeps the
    // height.
    changeFrame(view, [y](QRectF& f) { f.moveTop(y); });
}
void setWidth(QWidget* view, double width) {
    changeFrame(view, [width](QRectF& f) { f.setWidth(width); });
}
void setHeight(QWidget* view, double height) {
    // The y-up y stays and the upper edge moves. In a parent 100 high, a frame with y 70 and
    // height 20 set to height 30 goes from Qt y 10 to Qt y 0.
    changeFrame(view, [height](QRectF& f) { f.setHeight(height); });
}
void setSize(QWidget* view, QSizeF size) {
    changeFrame(view, [size](QRectF& f) { f.setSize(size); });
}

} // namespace ViewFrame

std::optional<QPainterPath> newCGPathRef(const std::vector<BezierElement>& elements) {
    if (elements.empty()) return std::nullopt;
    QPainterPath path;
    // Starts as true so that a path made only of moves, with nothing drawn, gets no closing.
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
    // Reached when the elements don't end in a Close: move, line, line gets its third edge here.
    if (!lastSubpathClosed) path.closeSubpath();
    return path;
}

void setTextColor(QAbstractButton* button, const QColor& color) {
    setPaletteColor(button, QPalette::ButtonText, color);
}

bool isExpanded(const QComboBox* comboBox) {
    // The list view sits inside the popup, so it is visible only while the popup is open.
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

QWidget* rootView(QWidget* view) {
    QWidget* root = nullptr;
    // Doesn't stop at windows: for a widget in a dialog that has a parent, the result lies above
    // the dialog, unlike QWidget::window().
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget())
        root = parent;
    return root;
}

namespace {

QList<QWidget*> childWidgets(QWidget* view) {
    // Direct children only, since collectSubviews() does the descending; a recursive search here
    // would visit deeper widgets more than once.
    return view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

void collectSubviews(QWidget* view, const std::function<bool(const QWidget*)>& match, QList<QWidget*>& found,
                     bool firstOnly) {
    if (match(view)) {
        found.append(view);
        if (firstOnly) return;
    }
    for (QWidget* child : childWidgets(view)) {
        collectSubviews(child, match, found, firstOnly);
        // A match inside this child ends the loop over its siblings too. This relies on the list
        // being empty when the search starts.
        if (firstOnly && !found.isEmpty()) return;
    }
}

} // namespace

QWidget* findSubview(QWidget* view, const std::function<bool(const QWidget*)>& match) {
    QList<QWidget*> found;
    collectSubviews(view, match, found, true);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QWidget*> findSubviews(QWidget* view, const std::function<bool(const QWidget*)>& match) {
    QList<QWidget*> found;
    collectSubviews(view, match, found, false);
    return found;
}

bool isObjectClassContainString(const QWidget* view, const char* text) {
    // The meta-object's name includes any namespace, and a class without Q_OBJECT reports its
    // nearest base that has one.
    return std::strstr(view->metaObject()->className(), text) != nullptr;
}

QWidget* subviewWithClassName(QWidget* view, const char* text) {
    return findSubview(view, [text](const QWidget* v) { return isObjectClassContainString(v, text); });
}

QWidget* superViewWithClassName(QWidget* view, const char* name) {
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget())
        if (std::strcmp(parent->metaObject()->className(), name) == 0) return parent;
    return nullptr;
}

void logAllSubviews(QWidget* view) {
    for (const QWidget* v : findSubviews(view, [](const QWidget*) { return true; }))
        qInfo().noquote() << v->metaObject()->className();
}

bool isMouseButtonDown(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool isFirstResponder(const QWidget* view) {
    // A window remembers its focus widget while it is inactive, so this can be true when keys go
    // to another window.
    return view->window()->focusWidget() == view;
}

bool isFirstResponderNew(const QWidget* view) {
    const QWidget* focus = view->window()->focusWidget();
    if (!focus) return false;
    // Follows the chain of proxies from the view itself: if A edits through B and B through C,
    // focus on C counts for A.
    for (const QWidget* editor = view; editor; editor = editor->focusProxy())
        if (editor == focus) return true;
    return false;
}

QWidget* findFirstResponder(QWidget* view) {
    return findSubview(view, [](const QWidget* v) { return isFirstResponder(v); });
}

void setBackgroundColor(QWidget* view, const std::optional<QColor>& color) {
    if (!color) return;
    setPaletteColor(view, QPalette::Window, *color);
    // Without this a plain child widget would not paint its Window colour and the parent would
    // show through.
    view->setAutoFillBackground(true);
}

void removeFromSuperview(QWidget* view) {
    view->hide();
    // Leaves the parent at once, so neither its child list nor its layout holds the view any more.
    // From here only the deferred delete frees it.
    view->setParent(nullptr);
    view->deleteLater();
}

void removeAllSubViews(QWidget* view) {
    // The list is a copy, so taking children out of the view during the loop doesn't disturb it.
    for (QWidget* child : childWidgets(view))
        removeFromSuperview(child);
}

void addSubview(QWidget* view, QWidget* subview, SubviewAlignment alignment) {
    subview->setParent(view);
    // setParent() hides the widget, so it has to be shown again afterwards.
    subview->show();
    if (alignment == SubviewAlignment::None) return;
    // The box is reused by later calls, so subviews stack in call order. The first insert finds
    // one item, the stretch, and goes to index 0; the second finds two and goes to index 1.
    auto* box = qobject_cast<QVBoxLayout*>(view->layout());
    if (!box) {
        box = new QVBoxLayout(view);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // Keeps subviews that fit the width at the top, each at its own height.
        box->addStretch(1);
    }
    // Before the closing stretch; a subview that fits the size takes the spare height instead.
    box->insertWidget(box->count() - 1, subview, alignment == SubviewAlignment::FitToSize ? 1 : 0);
    // The closing stretch is still last after the insert. With its factor at 0, the spare height
    // goes to the subviews that have factor 1.
    if (alignment == SubviewAlignment::FitToSize) box->setStretch(box->count() - 1, 0);
}
