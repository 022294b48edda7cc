#include "controls/HVPopUpButton.h"

#include "controls/ControlDrawing.h"
#include "controls/YUpGeometry.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {

// The artwork of "arrow2" and, fainter against the back, "arrow2_disable": a small downward chevron
// in a 17 x 24 box, drawn at twice the resolution in the current appearance.
QImage arrowFor(bool enabled) {
    QImage image(34, 48, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = enabled ? colorNamed("popup_arrow_color", QColor(0x7B, 0x7B, 0x7B))
                                 : colorNamed("popup_arrow_disabled_color", QColor(0xC8, 0xC8, 0xC8));
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF chevron[] = {{5, 10}, {8.5, 13.5}, {12, 10}};
    painter.drawPolyline(chevron, 3);
    return image;
}

} // namespace

HVPopUpButton::HVPopUpButton(QWidget* parent)
    : QComboBox(parent), arrowImage_(arrowFor(true)), titleField_(new QLabel(this)) {
    // The field reaches above the button; its text stands on the field's lower edge, 7 pt above
    // the button's, which centres it for the button's usual height.
    // A wheel passing over the button must not take the keyboard from where the user types.
    setFocusPolicy(Qt::StrongFocus);
    titleField_->setTextFormat(Qt::PlainText);
    titleField_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    titleField_->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateTitleFieldFrame();
    updateTitle();
    // Choices in code change the index too; the title follows every change.
    connect(this, &QComboBox::currentIndexChanged, this, &HVPopUpButton::updateTitle);
    connect(this, &QComboBox::activated, this, &HVPopUpButton::didSelectItem);
    connect(&Appearance::instance(), &Appearance::changed, this, &HVPopUpButton::updateArrowImage);
}

void HVPopUpButton::updateArrowImage() {
    arrowImage_ = arrowFor(isEnabled());
    update();
}

void HVPopUpButton::selectItemAtIndex(int index) {
    setCurrentIndex(index);
}

void HVPopUpButton::selectItemWithTitle(const QString& title) {
    setCurrentIndex(findText(title));
}

bool HVPopUpButton::selectItemWithTag(int tag) {
    const int index = findData(tag);
    if (index >= 0) setCurrentIndex(index);
    return index >= 0;
}

void HVPopUpButton::setTitle(const QString& title) {
    if (findText(title) < 0) addItem(title);
    selectItemWithTitle(title);
}

void HVPopUpButton::updateTitle() {
    titleField_->setText(currentText());
}

QColor HVPopUpButton::titleTextColor() const {
    return titleField_->palette().color(QPalette::WindowText);
}

void HVPopUpButton::setTitleTextColor(const QColor& color) {
    QPalette colors = titleField_->palette();
    colors.setColor(QPalette::WindowText, color);
    titleField_->setPalette(colors);
}

void HVPopUpButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void HVPopUpButton::didSelectItem() {
    updateTitle();
    if (!specifiedTarget_ || specifiedAction_.isEmpty()) return;
    QMetaObject::invokeMethod(specifiedTarget_, specifiedAction_.constData(), Q_ARG(HVPopUpButton*, this));
}

void HVPopUpButton::updateTitleFieldFrame() {
    const QRectF frameUp(8, 7, width() - 30, height() - 6);
    titleField_->setGeometry(YUpGeometry::toQt(frameUp, height()).toRect());
}

void HVPopUpButton::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateTitleFieldFrame();
}

void HVPopUpButton::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // The title field is disabled along with the button.
    if (event->type() == QEvent::EnabledChange) updateArrowImage();
}

void HVPopUpButton::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void HVPopUpButton::paintEvent(QPaintEvent*) {
    // Neither the style's title nor its arrow: only the arrow image and the border.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    painter.drawImage(YUpGeometry::toQt(QRectF(width() - 18, 2, 17, 24), h), arrowImage_);

    // The border's right edge lies on the view's edge; clipped to itself, only its inner half shows.
    QPainterPath border;
    border.addRoundedRect(YUpGeometry::toQt(QRectF(5, 3, width() - 5, h - 4), h), 4, 4);
    painter.setClipPath(border);
    painter.strokePath(border, QPen(colorOr(borderColor_, lightGrayColor()), 1.5));
}
