/*
 * Draws a two-part switch and turns left clicks into tab 0 or 1. Clicks and calls from code both
 * go through selectTab, which stores the tab, asks for a repaint and, when told to notify, reports
 * a real change to the delegate. Hit testing and painting both take the left half from barHalf, so
 * the half that lights up is the one that was clicked.
 */
#include "reports/KTGraphTypeControl.h"

#include "platform/desktop/ZKColors.h"
#include "reports/KTGraphTypeControlDelegate.h"
#include "reports/ReportColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kIconSize = 18;

// The icons are drawn from resources/reports; the names ending in 1 are the chosen looks.
void paintIcon(QPainter& painter, const QRect& half, const char* name) {
    QSvgRenderer renderer(QStringLiteral(":/reports/%1.svg").arg(QLatin1String(name)));
    // QRect's centre rounds down, hence the + 1: a half 36 wide has its centre at 17, so the box
    // starts at 17 - 9 + 1 = 9 and leaves 9 free on each side.
    const QRect box(half.center().x() - kIconSize / 2 + 1, half.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    renderer.render(&painter, box);
}

} // namespace

KTGraphTypeControl::KTGraphTypeControl(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
}

QRect KTGraphTypeControl::barHalf() const {
    return {0, 0, width() / 2, height()};
}

void KTGraphTypeControl::selectTab(std::int64_t tab, bool notify) {
    const std::int64_t old = tab_;
    // Any value but 1 becomes 0, so the painting has just two cases to handle.
    tab_ = tab == 1 ? 1 : 0;
    update();
    if (notify && tab_ != old && delegate_) delegate_->graghTypeControlDidChangeSelectedTab(tab_);
}

void KTGraphTypeControl::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the control and released outside it changes nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    selectTab(barHalf().contains(event->position().toPoint()) ? 0 : 1, true);
}

void KTGraphTypeControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colorNamed("reports_graph_control_back_color", colorWithHEX(0xF9F8F8)));
    const QRect bars = barHalf();
    const QRect pie(bars.right() + 1, 0, width() - bars.width(), height());
    painter.setPen(QPen(colorNamed("reports_controls_border_color", whiteColor(0.7)), 1));
    painter.setBrush(colorNamed("reports_switch_color", colorWithHEX(0xF2F2F2)));
    // The half-pixel inset puts the 1-wide outline within the widget's edge pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The chosen half is lifted in the active colour.
    painter.setBrush(colorNamed("reports_switch_active_color", Qt::white));
    painter.drawRoundedRect(QRectF(tab_ == 0 ? bars : pie).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    paintIcon(painter, bars, tab_ == 0 ? "bar_chart1" : "bar_chart");
    paintIcon(painter, pie, tab_ == 1 ? "pie_chart1" : "pie_chart");
}
