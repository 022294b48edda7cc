/*
 * Shows one news item as a row whose labels and button container are positioned by hand.
 * configurateWithNews copies the item's picture, texts, actions and unread state into the widgets;
 * updateTitle and updateState then take positions from ZKNewsCellLayout and convert them from y-up
 * to Qt coordinates. A resize runs both again, while a change of selection needs just updateState,
 * because the title depends on its text and the row's size. Presses and button clicks go on to the
 * cell's delegate, if there is one.
 */
#include "services/ui/ZKNewsCellView.h"

#include "controls/YUpGeometry.h"
#include "platform/foundation/Calendar.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "services/ZKBaseNewsItem.h"
#include "services/ui/NewsImage.h"
#include "services/ui/ZKNewsCellLayout.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kIconSide = 40;
constexpr double kIconX = 12;
constexpr double kTitleX = 64;
constexpr double kDateWidth = 60;
constexpr double kDotSide = 10;

QFont textFont(double size) { return namedFont(QStringLiteral("HelveticaNeue"), size); }

double messageHeight(const QString& message, double width) {
    // The 10000 point height is room to wrap into, not a result: the bounding rectangle shrinks to
    // the lines the text really takes at this width.
    return QFontMetricsF(textFont(16))
        .boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, message)
        .height();
}

QLabel* plainField(QWidget* parent, double size) {
    auto* field = new QLabel(parent);
    // Plain text format stops QLabel from detecting and rendering markup in the feed's strings.
    field->setTextFormat(Qt::PlainText);
    field->setFont(textFont(size));
    return field;
}

QString dateText(std::optional<double> date) {
    // An item without a date gets an empty label rather than a made-up day.
    if (!date) return {};
    // The fixed locale keeps month names in English whatever the system language is.
    return QString::fromStdString(Calendar::current()->format(*date, "dd MMM", "en_US"));
}

QColor rowColour(bool selected) {
    return selected ? colorNamed("nc_selected_row_back_color", colorWithHEX(0xEEF5FA))
                    : colorNamed("nc_row_back_color", Qt::white);
}

} // namespace

ZKNewsCellView::ZKNewsCellView(QWidget* parent)
    : QWidget(parent), titleField_(plainField(this, 16)), dateField_(plainField(this, 14)),
      messageField_(plainField(this, 16)),
      actionsView_(new ZKNewsActionsContainer(this)) {
    titleField_->setWordWrap(true);
    titleField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dateField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    messageField_->setWordWrap(true);
    messageField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    actionsView_->setDelegate(this);
    // Inside a view the role would be inherited from the viewport (Base).
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // Starts the row collapsed, with the message and buttons hidden, before an item has been set.
    setSelected(false);
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZKNewsCellView::applyColors);
}

void ZKNewsCellView::applyColors() {
    setPaletteColor(titleField_, QPalette::WindowText, colorNamed("nc_news_title_color", colorWithHEX(0x474B4F)));
    setPaletteColor(dateField_, QPalette::WindowText, colorNamed("nc_news_date_color", colorWithHEX(0x8F8D8D)));
    setPaletteColor(messageField_, QPalette::WindowText, colorNamed("nc_news_msg_color", colorWithHEX(0x596168)));
    setPaletteColor(this, QPalette::Window, rowColour(selected_));
}

void ZKNewsCellView::configurateWithNews(std::shared_ptr<ZKBaseNewsItem> item, const QImage& fallback) {
    item_ = std::move(item);
    const QImage image = NewsImage::decode(item_->imageBase64());
    // The picture is fitted in device pixels: at a ratio of 2 the 40 point icon needs 80 pixels,
    // and at 1.25 it needs 50. Rounding up avoids an image slightly too small for the screen.
    icon_ = image.isNull() ? fallback : NewsImage::fitted(image, int(std::ceil(kIconSide * devicePixelRatioF())));
    titleField_->setText(QString::fromStdString(item_->title()));
    dateField_->setText(dateText(item_->date()));
    messageField_->setText(QString::fromStdString(item_->message()));
    QStringList titles;
    for (const std::string& title : item_->actionsTitles()) titles << QString::fromStdString(title);
    actionsView_->setActions(titles);
    // Has to be set before updateState, which uses it to choose the date's height in the row.
    isNew_ = item_->isNew();
    // Layout comes after the texts and buttons are in place, since the title's needed height, the
    // message's height and the button count all feed into it.
    updateTitle();
    updateState();
    update();
}

void ZKNewsCellView::setSelected(bool selected) {
    selected_ = selected;
    setPaletteColor(this, QPalette::Window, rowColour(selected));
    // Changes visibility and positions inside the present size. The cell does not resize itself;
    // the extra height has to come from whoever sizes the row.
    updateState();
}

double ZKNewsCellView::datailPartHeightForNews(const ZKBaseNewsItem& item, double width) {
    const QString message = QString::fromStdString(item.message());
    // The 30 points taken off must match the message width in updateState. If they differ, the
    // text wraps differently from the measurement and the row gets the wrong height.
    return ZKNewsCellLayout::detailPartHeight(!message.isEmpty(), messageHeight(message, width - 30),
                                              item.actions().size());
}

void ZKNewsCellView::updateTitle() {
    // Leaves room for the icon on the left and the date on the right: a 420 point row gives the
    // title 420 - 64 - 60 - 20 = 276. The lower bound of 0 covers rows narrower than those
    // margins.
    const double width = std::max(0.0, this->width() - kTitleX - kDateWidth - 20);
    const double needed = titleField_->heightForWidth(int(width));
    const double height = ZKNewsCellLayout::titleHeight(needed);
    const QRectF frame(kTitleX, ZKNewsCellLayout::titleY(this->height(), height), width, height);
    titleField_->setGeometry(YUpGeometry::toQt(frame, this->height()).toRect());
}

void ZKNewsCellView::updateState() {
    const double rowHeight = height();
    const bool hasMessage = !messageField_->text().isEmpty();
    messageField_->setVisible(selected_);
    actionsView_->setVisible(selected_);
    if (selected_) {
        const double width = this->width() - 30;
        const QRectF message = ZKNewsCellLayout::messageFrame(
            rowHeight, width, hasMessage ? std::ceil(messageHeight(messageField_->text(), width)) : 0);
        messageField_->setGeometry(YUpGeometry::toQt(message, rowHeight).toRect());
        const QRectF actions =
            ZKNewsCellLayout::actionsFrame(message, hasMessage, this->width(), actionsView_->buttons().size());
        actionsView_->setGeometry(YUpGeometry::toQt(actions, rowHeight).toRect());
    }
    const double dateHeight = std::ceil(QFontMetricsF(dateField_->font()).height());
    // In a 420 point row the date starts at x 345, 5 points after the title's area ends at 340.
    const QRectF date(this->width() - kDateWidth - 15, ZKNewsCellLayout::dateY(rowHeight, dateHeight, isNew_),
                      kDateWidth, dateHeight);
    dateField_->setGeometry(YUpGeometry::toQt(date, rowHeight).toRect());
    update();
}

void ZKNewsCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting uses Qt's y-down coordinates, so this offset of 10 centres the icon in the top 60
    // points and keeps it there when the row expands.
    const QRectF iconRect(kIconX, (ZKNewsCellLayout::kCollapsedHeight - kIconSide) / 2, kIconSide, kIconSide);
    if (!icon_.isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(iconRect, 10, 10);
        painter.setClipPath(rounded);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(iconRect, icon_);
        // Clipping has to end here, or the unread dot, which lies outside the icon, would not be
        // drawn.
        painter.setClipping(false);
    }
    if (isNew_) {
        const QRectF date = dateField_->geometry();
        // Derived from the label's actual geometry, so the dot follows the date: right edges
        // aligned, 4 points below it. updateState must therefore have placed the date first.
        const QRectF dot(date.right() - kDotSide, date.bottom() + 4, kDotSide, kDotSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorWithHEX(0x20C820));
        painter.drawRoundedRect(dot, 5, 5);
    }
}

void ZKNewsCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateTitle();
    updateState();
}

void ZKNewsCellView::mousePressEvent(QMouseEvent* event) {
    // QWidget's handler leaves the press ignored, so it also travels on to the parent widget.
    QWidget::mousePressEvent(event);
    if (delegate_) delegate_->newsCellWasPressed(*this);
}

void ZKNewsCellView::doActionAtIndex(const QString& title, int index) {
    if (delegate_) delegate_->newsCellDoActionAtIndex(*this, title, index);
}
