/*
 * Watches a button through an event filter and opens a popup label beside it after a delay.
 * Entering schedules show() and leaving cancels it; show() cancels too, so a direct call is not
 * followed by a second popup from the timer. The label deletes itself on closing, which also
 * empties popover_.
 */
#include "controls/HelpPopover.h"

#include "controls/ScreenFit.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

HelpPopover::HelpPopover(QAbstractButton& button, QString text, Scheduler& scheduler)
    : QObject(&button), button_(button), text_(std::move(text)), scheduler_(scheduler) {
    button_.installEventFilter(this);
}

HelpPopover::~HelpPopover() {
    pending_.cancel();
}

QWidget* HelpPopover::popover() const {
    return popover_;
}

bool HelpPopover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &button_ && button_.isEnabled()) {
        if (event->type() == QEvent::Enter) {
            pending_.cancel();
            // The callback keeps only a weak reference to alive_, which expires with this object,
            // so a late call does not reach a dead `this`.
            std::weak_ptr<bool> alive = alive_;
            pending_ = scheduler_.postDelayed(kDelay, [this, alive] {
                if (alive.lock()) show();
            });
        } else if (event->type() == QEvent::Leave) {
            pending_.cancel();
        }
    }
    return QObject::eventFilter(watched, event);
}

void HelpPopover::applyColors(QWidget& popover) {
    setPaletteColor(&popover, QPalette::Window, colorNamed("popover_back_color", colorWithHEX(0xF2F2F2)));
    setPaletteColor(&popover, QPalette::WindowText,
                    colorNamed("popover_text_color", QColor::fromRgbF(0.38, 0.38, 0.38)));
}

void HelpPopover::show() {
    pending_.cancel();
    if (popover_) popover_->close();
    auto* popover = new QLabel(button_.window(), Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setTextFormat(Qt::PlainText);
    popover->setWordWrap(true);
    popover->setMargin(10);
    popover->setFixedWidth(260);
    popover->setFont(namedFont(QStringLiteral("HelveticaNeue"), 14));
    popover->setText(text_);
    popover->setAutoFillBackground(true);
    applyColors(*popover);
    connect(&Appearance::instance(), &Appearance::changed, popover, [popover] { applyColors(*popover); });
    // The height is used below for centring, so sizing has to wait until width, font and text are
    // set.
    popover->adjustSize();
    const QRect button = button_.geometry();
    // geometry() is in the parent's coordinates, so the parent does the mapping; the button must
    // have one.
    const QPoint rightEdge = button_.parentWidget()->mapToGlobal(QPoint(button.right() + 4, button.center().y()));
    moveOnScreen(*popover, rightEdge - QPoint(0, popover->height() / 2), rightEdge);
    popover->show();
    popover_ = popover;
}
