/*
 * Fetches its image from the data source at every paint and draws it centred and turned. Nothing
 * is cached, so after a change of image the owner only needs to call update().
 */
#include "controls/ZKSyncControlCellView.h"

#include <QPainter>
#include <cmath>

ZKSyncControlCellView::ZKSyncControlCellView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZKSyncControlCellView::setRotation(double radians) {
    rotation_ = radians;
    update();
}

QPoint ZKSyncControlCellView::imageOrigin(QSize viewSize, QSize imageSize) {
    // Dividing by 2.0 and truncating takes -3 to -1, where rounding down would give -2.
    return {int(std::trunc((viewSize.width() - imageSize.width()) / 2.0)),
            int(std::trunc((viewSize.height() - imageSize.height()) / 2.0))};
}

void ZKSyncControlCellView::paintEvent(QPaintEvent*) {
    if (!dataSource_) return;
    const QImage image = dataSource_->syncControlCellViewSyncImage(*this);
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Moving the origin to the centre and back makes the image turn about the centre instead of
    // the view's top-left corner.
    painter.translate(centre);
    // Positive angles turn counter-clockwise on screen, as a y-up drawing does.
    painter.rotate(-rotation_ * 180 / M_PI);
    painter.translate(-centre);
    // The size is taken in points: 32 pixels at a ratio of 2 count as 16, which a view 24 wide
    // places at 4.
    painter.drawImage(imageOrigin(size(), image.deviceIndependentSize().toSize()), image);
}
