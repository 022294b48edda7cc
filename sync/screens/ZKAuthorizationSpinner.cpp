/*
 * Draws a ring of fading spokes and turns it with a repeating task. start() creates the running_
 * token the task is tied to, each tick advances phase_ and asks for a repaint, and stop() drops
 * the token and hides the widget.
 */
#include "sync/screens/ZKAuthorizationSpinner.h"

#include "platform/foundation/Scheduler.h"

#include <QPainter>
#include <QPointer>

namespace {
constexpr int kSpokes = 12;
}

ZKAuthorizationSpinner::ZKAuthorizationSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZKAuthorizationSpinner::start() {
    // A second start keeps the running task instead of adding another.
    if (running_) return;
    running_ = std::make_shared<char>();
    show();
    raise();
    QPointer<ZKAuthorizationSpinner> self(this);
    Scheduler::main().repeat(kStepSeconds, running_, [self] {
        if (self) self->setPhase((self->phase_ + 1) % kSpokes);
    });
}

void ZKAuthorizationSpinner::stop() {
    running_.reset();
    hide();
}

void ZKAuthorizationSpinner::setPhase(int phase) {
    phase_ = phase;
    update();
}

void ZKAuthorizationSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSize / 2.0, kSize / 2.0);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Adding kSpokes keeps the remainder from going negative: phase 2 and spoke 5 give (2 - 5
        // + 12) % 12 = 9, an alpha of 0.37. The oldest spoke, age 11, still has 0.23.
        const int age = (phase_ - spoke + kSpokes) % kSpokes;
        QColor color(90, 90, 90);
        color.setAlphaF(1.0 - age * 0.07);
        painter.save();
        painter.rotate(spoke * 360.0 / kSpokes);
        painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -11), QPointF(0, -21));
        painter.restore();
    }
}
