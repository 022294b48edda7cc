/*
 * Builds a push button out of two child widgets that let the mouse through: one paints the back,
 * the other holds the title. Setters keep the button's own copy of a value and pass it to the
 * child that shows it. Mouse events change the selected state around QAbstractButton's handling,
 * and a new title or size goes through `updateTitleFrame()`.
 */
#include "controls/ZKFlatButton.h"

#include "controls/YUpGeometry.h"
#include "controls/ZKFlatButtonBackView.h"
#include "controls/ZKFlatButtonField.h"
#include "platform/desktop/PlainToolTip.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <cmath>

ZKFlatButton::ZKFlatButton(QWidget* parent)
    : QAbstractButton(parent), backColor_(grayColor()), backView_(new ZKFlatButtonBackView(this)),
      titleLabel_(new ZKFlatButtonField(this)) {
    backView_->setColor(backColor_);
    titleLabel_->setFont(namedFont(QStringLiteral("HelveticaNeue"), 15));
    setTextColor(QColor());
    refreshBackHighlight();
}

void ZKFlatButton::setButtonTitle(const QString& title) {
    buttonTitle_ = title;
    // Doubled, an "&" in the title makes no Alt shortcut that would press the button.
    setText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    titleLabel_->setFullText(title);
    updateTitleFrame();
}

void ZKFlatButton::setBackColor(const QColor& color) {
    backColor_ = color;
    backView_->setColor(color);
}

void ZKFlatButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    backView_->setBorderColor(color);
}

void ZKFlatButton::setTextColor(const QColor& color) {
    textColor_ = color;
    // An invalid colour shows the default on the label, while `textColor()` still returns the
    // invalid one.
    setPaletteColor(titleLabel_, QPalette::WindowText, color.isValid() ? color : colorWithHEX(0xFF1010));
}

void ZKFlatButton::setSelected(bool selected) {
    selected_ = selected;
    // Without a selected colour the state changes and the back keeps its colour.
    if (selectedBackColor_.isValid()) backView_->setColor(selected ? selectedBackColor_ : backColor_);
}

void ZKFlatButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshBackHighlight();
}

void ZKFlatButton::setColorUpdateEnabled(bool enabled) {
    colorUpdateEnabled_ = enabled;
    refreshBackHighlight();
}

void ZKFlatButton::refreshBackHighlight() {
    // The back's flag is off only when colour updates are enabled and the button is not
    // highlighted.
    backView_->setHighlighted(!colorUpdateEnabled_ || highlighted_);
    backView_->update();
}

void ZKFlatButton::updateTitleFrame() {
    const double titleHeight = QFontMetricsF(titleLabel_->font()).boundingRect(buttonTitle_).height();
    // In y-up coordinates: a button 30 high with a title 17.5 high gets y = trunc(6.25) = 6 and
    // height 17.
    const QRectF frame(0, std::trunc((height() - titleHeight) * 0.5), std::trunc(width()),
                       std::trunc(titleHeight));
    titleLabel_->setGeometry(YUpGeometry::toQt(frame, height()).toRect());
    // The title lets clicks and hovering through: the button shows the whole of a shortened one.
    const bool fits = titleLabel_->fontMetrics().horizontalAdvance(buttonTitle_) <= titleLabel_->contentsRect().width();
    updatePlainToolTip(this, fits ? QString() : buttonTitle_);
}

void ZKFlatButton::paintEvent(QPaintEvent*) {
    // The children draw everything.
}

void ZKFlatButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    backView_->setGeometry(rect());
    updateTitleFrame();
}

void ZKFlatButton::mousePressEvent(QMouseEvent* event) {
    setSelected(true);
    QAbstractButton::mousePressEvent(event);
}

void ZKFlatButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits `clicked()` in here, so its slots still find the button selected.
    QAbstractButton::mouseReleaseEvent(event);
    setSelected(false);
}
