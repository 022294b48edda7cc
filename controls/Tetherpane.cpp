/*
 * Hosts a borrowed view in a frameless window and keeps the window's frame, the view's place and a
 * ready-drawn background image in step with a geometry object. The shape setters change that
 * object, and the Change it returns goes through apply, which redraws the image or lays everything
 * out again. Moving the anchor or resizing the window or the view leads to updateFrame, which
 * reads the view's size, places the window and then the view. Painting just copies the image made
 * last. The geometry is y-up, so frames are converted on the way in and out.
 */
#include "controls/Tetherpane.h"

#include "controls/YUpGeometry.h"
#include "platform/desktop/Compositor.h"
#include "platform/desktop/ZKColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace {

QRectF yUpFrame(const QRect& qtRect) {
    return YUpGeometry::screenFromQt(QRectF(qtRect));
}

QScreen* primaryScreen() {
    return QGuiApplication::primaryScreen();
}

} // namespace

std::unique_ptr<Tetherpane> Tetherpane::create(QWidget* view, QPointF point, QWidget* parentWindow,
                                               TetherpaneSide side, float distance) {
    if (!view) return nullptr;
    return std::unique_ptr<Tetherpane>(new Tetherpane(view, point, parentWindow, side, distance));
}

Tetherpane::Tetherpane(QWidget* view, QPointF point, QWidget* parentWindow, TetherpaneSide side,
                       float distance)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), view_(view), parentWindow_(parentWindow),
      point_(point), background_(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.85f)),
      borderColor_(QColor::fromRgbF(0, 0, 0, 0.6f)) {
    setAttribute(Qt::WA_TranslucentBackground);
    geometry_.setDistance(distance);
    // The automatic side and the frame both depend on the view's size, so it must be set before
    // either is worked out.
    geometry_.setViewSize(view->size());
    if (side == TetherpaneSideAutomatic) {
        QScreen* screen = getScreenForPoint();
        const QRectF visible = screen ? yUpFrame(screen->availableGeometry()) : QRectF();
        const QRectF parentFrame = parentWindow ? yUpFrame(parentWindow->frameGeometry()) : visible;
        side = geometry_.bestSide(anchorOnScreen(), visible, parentFrame);
    }
    geometry_.setSide(side);
    updateFrame();
    updateBackground();
    view->setParent(this);
    // updateFrame placed the view while it still had its old parent, so its place is set again
    // inside the pane.
    view->setGeometry(YUpGeometry::toQt(geometry_.viewFrame(), geometry_.windowFrame().height()).toRect());
    // Installed after the view is placed, so that the placing above does not call redisplay.
    view->installEventFilter(this);
    if (parentWindow) {
        // Keeps the pane above the window it is attached to.
        QWidget::create();
        // The pane has a windowHandle() because of the create() call. The parent may not have a
        // native window yet, and then no link is made.
        if (QWindow* parentHandle = parentWindow->window()->windowHandle())
            windowHandle()->setTransientParent(parentHandle);
    }
}

Tetherpane::~Tetherpane() {
    // The view belongs to its owner, not to this window.
    if (view_) {
        // Detaching the view keeps QWidget's destructor from deleting it as a child. view_ is null
        // here if the owner deleted the view first.
        view_->removeEventFilter(this);
        view_->setParent(nullptr);
    }
}

QPointF Tetherpane::anchorOnScreen() const {
    if (!parentWindow_) return point_;
    const QRectF frame = yUpFrame(parentWindow_->frameGeometry());
    // The y-up frame's x and y are the parent's bottom-left corner, so a parent at (200, 300) and
    // a point (10, 20) give (210, 320).
    return QPointF(frame.x() + point_.x(), frame.y() + point_.y());
}

QScreen* Tetherpane::getScreenForPoint() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRectF> frames;
    // Whole screen frames are used, not available areas, so an anchor over a panel still finds its
    // screen. Their order matches `screens`, which the index below relies on.
    for (QScreen* screen : screens)
        frames.push_back(yUpFrame(screen->geometry()));
    const std::optional<std::size_t> holding = frameHolding(anchorOnScreen(), frames);
    return holding ? screens.at(qsizetype(*holding)) : primaryScreen();
}

void Tetherpane::moveToPoint(QPointF point) {
    point_ = point;
    updateFrame();
}

void Tetherpane::updateFrame() {
    geometry_.setViewSize(view_ ? QSizeF(view_->size()) : QSizeF());
    // Attached to a window or not, it stays on its anchor's screen, clear of panels.
    std::optional<QRectF> fitScreen;
    if (QScreen* screen = getScreenForPoint()) fitScreen = yUpFrame(screen->availableGeometry());
    const bool offsetChanged = geometry_.update(anchorOnScreen(), fitScreen);
    setGeometry(YUpGeometry::screenToQt(geometry_.windowFrame()).toRect());
    if (view_)
        view_->setGeometry(
            YUpGeometry::toQt(geometry_.viewFrame(), geometry_.windowFrame().height()).toRect());
    // The image holds the arrow's shift but not the window's position, so a plain move keeps it. A
    // change of size is redrawn by redisplay.
    if (offsetChanged) updateBackground();
}

void Tetherpane::redisplay() {
    // Placing the window resizes it, which calls back here.
    if (resizing_) return;
    // Placing the view calls back too, through the event filter; such nested calls stop at the
    // test above.
    resizing_ = true;
    updateFrame();
    // Must follow updateFrame, since the drawing reads the frames stored there.
    updateBackground();
    resizing_ = false;
}

void Tetherpane::apply(TetherpaneGeometry::Change change) {
    switch (change) {
    case TetherpaneGeometry::Change::None:
        break;
    case TetherpaneGeometry::Change::Background:
        updateBackground();
        break;
    case TetherpaneGeometry::Change::Redisplay:
        redisplay();
        break;
    }
}

void Tetherpane::updateBackground() {
    backgroundImage_ = drawBackground();
    // Without a compositor there is no translucency to hide the area around the outline, so a mask
    // cuts the window to it, in whole pixels.
    if (!compositorIsRunning()) {
        const QTransform flip = YUpGeometry::painterTransform(geometry_.windowFrame().height());
        setMask(QRegion(geometry_.path(TetherpaneGeometry::Part::Outline).toFillPolygon(flip).toPolygon()));
    }
    update();
}

QImage Tetherpane::drawBackground() const {
    const QRectF frame = geometry_.windowFrame();
    // Rounded up so that a fractional frame is fully covered: a width of 120.4 needs 121 pixels.
    QImage image(static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::ceil(frame.height())),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform flip = YUpGeometry::painterTransform(frame.height());
    painter.setTransform(flip);

    // Everything is filled inside the outline, as if clipped to it (a clip path would not be smooth).
    const QPainterPath outline = geometry_.path(TetherpaneGeometry::Part::Outline);
    QBrush fill = background_;
    if (fill.style() == Qt::TexturePattern) fill.setTransform(flip); // keep the pattern upright
    painter.fillPath(outline, fill);
    if (geometry_.drawHeaderFooter()) {
        const QColor tint = colorWithRGBA(0, 0, 0, 0.15);
        painter.fillPath(geometry_.path(TetherpaneGeometry::Part::Header).intersected(outline), tint);
        painter.fillPath(geometry_.path(TetherpaneGeometry::Part::Footer).intersected(outline), tint);
    }
    if (geometry_.borderWidth() > 0) {
        QPainterPathStroker stroker;
        // The stroke is centred on the outline and its outer half is cut away, so a border of 2
        // takes a pen of 4 and shows 2 inside.
        stroker.setWidth(2 * geometry_.borderWidth());
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(stroker.createStroke(outline).intersected(outline), borderColor_);
    }
    return image;
}

void Tetherpane::setBackgroundColor(const QColor& color) {
    // A textured brush never equals a plain one, so a colour set after an image takes effect.
    if (background_ == QBrush(color)) return;
    background_ = QBrush(color);
    updateBackground();
}

void Tetherpane::setBackgroundImage(const QImage& image) {
    if (image.isNull()) return;
    background_ = QBrush(image);
    updateBackground();
}

void Tetherpane::setBorderColor(const QColor& color) {
    if (color == borderColor_) return;
    borderColor_ = color;
    updateBackground();
}

void Tetherpane::performClose() {
    // parentWindow_ turns null when the parent is destroyed, and the pane then closes itself.
    if (parentWindow_)
        parentWindow_->close();
    else
        close();
}

void Tetherpane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, backgroundImage_);
}

void Tetherpane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window's size follows from the view, so a resize from elsewhere ends with the computed
    // frame being set again.
    redisplay();
}

bool Tetherpane::eventFilter(QObject* watched, QEvent* event) {
    // The view already has its new size when Qt sends this event, and the base class result lets
    // the event go on to the view.
    if (watched == view_ && event->type() == QEvent::Resize) redisplay();
    return QWidget::eventFilter(watched, event);
}
