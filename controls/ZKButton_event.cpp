/*
 * Keeps a copy of each mouse press and passes it to the delegate after the release of the same
 * button.
 */
#include "controls/ZKButton_event.h"

#include "controls/ZKButton_eventDelegate.h"

#include <QMouseEvent>

ZKButton_event::ZKButton_event(QWidget* parent) : QPushButton(parent) {}

ZKButton_event::~ZKButton_event() = default;

void ZKButton_event::mousePressEvent(QMouseEvent* event) {
    // A clone, because Qt's event is only valid during this call.
    mouseDown_.reset(static_cast<QMouseEvent*>(event->clone()));
    QPushButton::mousePressEvent(event);
}

void ZKButton_event::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    // Emptied before the delegate runs, so a press is reported at most once.
    const std::unique_ptr<QMouseEvent> mouseDown = std::move(mouseDown_);
    if (!mouseDown || event->button() != mouseDown->button() || !delegate_) return;
    const QPointF at = mouseDown->position();
    if (at.x() > 0 && at.x() < width() && at.y() > 0 && at.y() < height())
        delegate_->buttonDidPressedWithEvent(this, *mouseDown);
}
