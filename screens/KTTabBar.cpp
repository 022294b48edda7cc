/*
 * Draws a strip of equal tabs and turns mouse presses into tab changes. The item rectangles come
 * from one calculation that painting and hit testing share, so a press lands on the tab drawn
 * there. A press stores the new index, asks for a repaint and then reports the change, while
 * setting the index from code repaints without reporting.
 */
#include "screens/KTTabBar.h"

#include "platform/desktop/ZKColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

KTTabBar::KTTabBar(QStringList titles, QWidget* parent) : QWidget(parent), titles_(std::move(titles)) {}

void KTTabBar::setSelectedTabIndex(int index) {
    selected_ = index;
    update();
}

QRect KTTabBar::itemRect(int index) const {
    const int count = int(titles_.size());
    if (count == 0 || index < 0 || index >= count) return QRect();
    // Both edges come from the full width, so rounding leaves no gap: 100 wide with 3 tabs gives
    // edges 0, 33, 66 and 100, and the last tab is 34 wide.
    const int left = width() * index / count;
    return QRect(left, 0, width() * (index + 1) / count - left, height());
}

void KTTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    painter.fillRect(rect(), colorNamed("details_tab_bar_color", QColor(0xee, 0xee, 0xee)));
    const QColor stroke = colorNamed("details_tab_bar_stroke_color", QColor(0xce, 0xd5, 0xe6));
    // As a QRectF, right() is x + width, which is exactly where the next item starts;
    // QRect::right() would be one less.
    const QRectF r = itemRect(selected_);
    // The selected tab: along the top edge, dipping around the item with rounded bottom corners
    // and flared top corners.
    QPainterPath tab;
    tab.moveTo(0, 0);
    tab.lineTo(r.x() - 9, 0);
    // Starts at the circle's top, (x - 9, 0), and turns clockwise to its right side, (x, 9), where
    // the tab's left edge goes down.
    tab.arcTo(QRectF(r.x() - 18, 0, 18, 18), 90, -90);
    tab.lineTo(r.x(), h - 10);
    tab.arcTo(QRectF(r.x(), h - 19, 18, 18), 180, 90);
    tab.lineTo(r.right() - 9, h - 1);
    tab.arcTo(QRectF(r.right() - 18, h - 19, 18, 18), 270, 90);
    tab.lineTo(r.right(), 9);
    tab.arcTo(QRectF(r.right(), 0, 18, 18), 180, -90);
    tab.lineTo(w, 0);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(colorNamed("main_back_color", Qt::white));
    painter.drawPath(tab);
    for (int i = 0; i < titles_.size(); ++i) {
        painter.setPen(enable_ ? colorNamed("details_fields_label_color", QColor::fromRgbF(0.5, 0.5, 0.5))
                               : QColor(0xaa, 0xaa, 0xaa));
        painter.drawText(itemRect(i), Qt::AlignCenter, titles_[i]);
    }
}

void KTTabBar::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!enable_) return;
    for (int i = 0; i < titles_.size(); ++i) {
        if (!itemRect(i).contains(event->position().toPoint())) continue;
        const int old = selected_;
        setSelectedTabIndex(i);
        // The index is already stored here, so the callback reads the new selectedTabIndex();
        // pressing the selected tab again reports nothing.
        if (i != old && onSelectTab) onSelectTab(i);
        return;
    }
}
