/*
 * Draws one segment as layers: fill, optional image, border, then title, all but the title cut to
 * the container's outline. The look follows from the selected flag: applyState() picks the fill
 * for the current state, and paintEvent() picks the image and title colour by the same flag. A
 * click does not change the flag here; it only runs the action, and whoever owns the segment
 * answers by calling setSelectedSegment().
 */
#include "controls/ZKSegment.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QPainter>

namespace {
QColor orDefault(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}
} // namespace

ZKSegment::ZKSegment(const QRect& frame, Action action, qint64 index, QWidget* parent)
    : QAbstractButton(parent), tag_(index), labelColor_(lightGrayColor()), selectedLabelColor_(Qt::white),
      backColor_(Qt::white), selectedBackColor_(colorWithHEX(0x499BF8)), borderColor_(lightGrayColor()) {
    setGeometry(frame);
    setFont(namedFont(QStringLiteral("HelveticaNeue"), 12.5));
    setText(QStringLiteral("Seg %1").arg(index));
    setFocusPolicy(Qt::NoFocus);
    // An empty action is allowed and makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (action) action(this);
    });
    // The fill starts as an invalid colour, so the state is applied once here to give it its first
    // value.
    setSelectedSegment(false);
}

void ZKSegment::setSelectedSegment(bool selected) {
    selectedSegment_ = selected;
    applyState();
}

// Recomputes the fill only when the current state has no image. With an image the previous fill
// stays, and it shows through wherever the image is transparent.
void ZKSegment::applyState() {
    const QImage& image = selectedSegment_ ? selectImage_ : unselectImage_;
    if (image.isNull())
        cellBackground_ = selectedSegment_ ? orDefault(selectedBackColor_, colorWithHEX(0x499BF8))
                                           : orDefault(backColor_, Qt::white);
    update();
}

void ZKSegment::setSelectImage(const QImage& image) {
    selectImage_ = image;
    // White goes under the image whichever state is current. If the current state has no image of
    // its own, its colour returns at the next applyState().
    cellBackground_ = Qt::white;
    update();
}

void ZKSegment::setUnselectImage(const QImage& image) {
    unselectImage_ = image;
    cellBackground_ = Qt::white;
    update();
}

void ZKSegment::setLabelColor(const QColor& color) {
    labelColor_ = color;
    applyState();
}

void ZKSegment::setSelectedLabelColor(const QColor& color) {
    selectedLabelColor_ = color;
    applyState();
}

void ZKSegment::setBackColor(const QColor& color) {
    backColor_ = color;
    applyState();
}

void ZKSegment::setSelectedBackColor(const QColor& color) {
    selectedBackColor_ = color;
    applyState();
}

void ZKSegment::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ZKSegment::setFontSize(double size) {
    fontSize_ = size;
    setFont(namedFont(QStringLiteral("HelveticaNeue"), size));
    update();
}

void ZKSegment::setContainerShape(const QPainterPath& shape) {
    containerShape_ = shape;
    update();
}

void ZKSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRect(rect());
    // Until a container shape has been set the path is empty, and the whole rectangle is painted.
    if (!containerShape_.isEmpty()) area = area.intersected(containerShape_);

    painter.fillPath(area, cellBackground_);
    const QImage& image = selectedSegment_ ? selectImage_ : unselectImage_;
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(area);
        painter.drawImage(rect(), image);
        painter.restore();
    }
    // A 1-point border inside the frame; neighbours overlap by a point, so theirs coincide.
    QPainterPath inner;
    inner.addRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    // The border is the part of the area outside the inset rectangle, so it follows the straight
    // frame edges and does not bend around a rounded corner.
    painter.fillPath(area.subtracted(inner), orDefault(borderColor_, lightGrayColor()));

    painter.setPen(titleColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
