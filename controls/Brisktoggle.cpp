/*
 * Connects Qt's button events to a cell that holds the state, follows the drag and does the
 * drawing. A left press starts tracking, moves feed it, and the release asks the cell whether this
 * was a click or a drag. A click goes back to QAbstractButton, which calls nextCheckState, while a
 * drag sets the state here directly.
 */
#include "controls/Brisktoggle.h"

#include "controls/YUpGeometry.h"
#include "platform/foundation/AlertPort.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

void beep() {
    if (AlertPort* port = AlertPort::shared()) port->beep();
}

} // namespace

Brisktoggle::Brisktoggle(QWidget* parent) : QAbstractButton(parent) {
    // Checkable so that a click runs nextCheckState, which steps the cell's own three states.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The cell's own setter requests no repaint, so a state set through cell() needs an update() call
// as well.
void Brisktoggle::setState(int state) {
    cell_.setState(state);
    update();
}

void Brisktoggle::setAllowsMixedState(bool allows) {
    cell_.setAllowsMixedState(allows);
    update();
}

QSize Brisktoggle::sizeHint() const {
    return {100, 26};
}

void Brisktoggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cell_.draw(painter, rect(), isEnabled(), hasFocus());
}

// Press, move and release all convert here, so the cell compares points in one coordinate system.
QPointF Brisktoggle::trackingPoint(const QMouseEvent* event) const {
    return YUpGeometry::fromQt(event->position(), height());
}

void Brisktoggle::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    // The base class has run by now, so isDown() tells whether it accepted the press.
    if (event->button() != Qt::LeftButton || !isDown()) return;
    cell_.startTracking(trackingPoint(event), rect());
    update();
}

void Brisktoggle::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    if (!cell_.isTracking()) return;
    cell_.continueTracking(trackingPoint(event));
    update();
}

void Brisktoggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !cell_.isTracking()) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    const std::optional<int> dragged = cell_.stopTracking(trackingPoint(event));
    if (!dragged) {
        QAbstractButton::mouseReleaseEvent(event); // a click: the button toggles and reports
        update();
        return;
    }
    // The base class never sees this release, as it would toggle on top of the drag; the pressed
    // look is therefore cleared by hand.
    setDown(false);
    // Compared before setState overwrites the old value.
    const bool changed = *dragged != state();
    setState(*dragged);
    if (changed) emit clicked();
}

void Brisktoggle::nextCheckState() {
    setState(cell_.nextState());
}

void Brisktoggle::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->accept(); // the move happens on release
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Brisktoggle::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QAbstractButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key repeats as release/press pairs; only the real release counts.
    if (!event->isAutoRepeat()) stepWithArrow(event->key() == Qt::Key_Right);
}

void Brisktoggle::stepWithArrow(bool right) {
    using Cell = BrisktoggleCell;
    const int end = right ? Cell::OnState : Cell::OffState;
    if (state() == end) {
        beep();
    } else if (state() == Cell::MixedState) {
        setState(end);
    } else {
        // With mixed allowed, Right from off goes 0, -1, 1 in two presses; otherwise it goes
        // straight to 1.
        setState(allowsMixedState() ? Cell::MixedState : end);
    }
}
