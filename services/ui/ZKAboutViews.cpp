/*
 * Draws the about window's rows and their small vector pictures. The base view handles background,
 * separator and the press-and-release click, while the derived rows create their labels in the
 * constructor and place them by fixed offsets in resizeEvent(), without a layout. A click leaves a
 * selectable row as the clicked signal with its row number; the follow-us buttons open their pages
 * directly. Label colours, background and pictures are fixed when a row is built, so a change of
 * look needs new rows.
 */
#include "services/ui/ZKAboutViews.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "platform/foundation/Workspace.h"
#include "services/ZKOmbrelyn.h"
#include "services/ui/NewsImage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int kMargin = 16;
constexpr int kImageSide = 20;
constexpr int kAppIconSide = 40;
constexpr int kFollowUsSide = 36;
constexpr int kFollowUsSpacing = 20;

QColor titleColor() { return colorNamed("about_title_color", colorWithHEX(0x505050)); }

// Twice the pixels at a device pixel ratio of 2: side 20 gives 40 by 40 pixels that are still
// painted in coordinates from 0 to 20. The fill is needed because a new QImage holds undefined
// pixels.
QImage canvas(int side) {
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    return image;
}

// Coordinates assume the 20-point canvas. The caller sets the pen; with the painter's default
// empty brush the shapes are outlines. A name that matches no branch draws nothing.
void paintImage(QPainter& painter, const std::string& name) {
    const QRectF box(2.5, 2.5, 15, 15);
    if (name == "help") {
        painter.drawEllipse(box);
        painter.setFont(systemFont(11));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == "support") {
        const QRectF letter(2.5, 4.5, 15, 11);
        painter.drawRect(letter);
        painter.drawPolyline(QPolygonF{letter.topLeft(), QPointF(10, 10.5), letter.topRight()});
    } else if (name == "rate") {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between the outer radius 7.5 and the inner 3.2.
        // The first angle is -90 degrees, which points up because y grows downwards: i = 0 gives
        // (10, 3), i = 1 about (11.9, 7.9).
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 ? 3.2 : 7.5;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(10 + radius * std::cos(angle), 10.5 + radius * std::sin(angle));
        }
        painter.drawPolygon(star);
    } else if (name == "site") {
        painter.drawEllipse(box);
        painter.drawEllipse(QRectF(6.5, 2.5, 7, 15));
        painter.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
    } else if (name == "news_mac") {
        painter.drawRoundedRect(box, 2, 2);
        for (double y : {7.0, 10.0, 13.0})
            painter.drawLine(QPointF(5.5, y), QPointF(14.5, y));
    } else if (name == "terms_of_use") {
        painter.drawPolygon(QPolygonF{{4.5, 2.5}, {12.5, 2.5}, {15.5, 5.5}, {15.5, 17.5}, {4.5, 17.5}});
        for (double y : {8.0, 11.0, 14.0})
            painter.drawLine(QPointF(7, y), QPointF(13, y));
    } else if (name == "privacy") {
        painter.drawRoundedRect(QRectF(4.5, 9.5, 11, 8), 1.5, 1.5);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse. Its ends lie at y = 8.5, just above the body's
        // top edge at 9.5.
        painter.drawArc(QRectF(6.5, 3.5, 7, 10), 0, 180 * 16);
    }
}

// Both arrays are indexed by the button's position in ZKFollowUsView, which is also the number
// given to urlWithType(); the three must keep the same order.
const std::array<QString, 3> kFollowUsFaces{QStringLiteral("f"), QStringLiteral("t"), QStringLiteral("\u25B6")};
const std::array<QColor, 3> kFollowUsColors{colorWithHEX(0x4A66A0), colorWithHEX(0x3FA2E0), colorWithHEX(0xD9453B)};

// A white letter on a rounded square of the network's colour.
QIcon followUsFace(std::size_t index) {
    QImage image = canvas(kFollowUsSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFollowUsColors[index]);
    painter.drawRoundedRect(QRectF(0, 0, kFollowUsSide, kFollowUsSide), 8, 8);
    painter.setPen(Qt::white);
    QFont font = systemFont(index == 2 ? 14 : 20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, kFollowUsSide, kFollowUsSide), Qt::AlignCenter, kFollowUsFaces[index]);
    // Painting is ended before the image is converted, so no painter is still active on it.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QImage aboutImage(const std::string& name) {
    QImage image = canvas(kImageSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The title colour of the current look is drawn into the pixels, so the picture has to be made
    // again when the look changes.
    painter.setPen(QPen(titleColor(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paintImage(painter, name);
    painter.end();
    return image;
}

// ---- Base -----------------------------------------------------------------------------------------

ZKAboutBaseView::ZKAboutBaseView(int row, bool selectable, QColor background, QWidget* parent)
    : QWidget(parent), row_(row), selectable_(selectable), background_(std::move(background)) {
    if (selectable_) setCursor(Qt::PointingHandCursor);
}

// The label belongs to the row and lets mouse events through, so that a press on the text counts
// as a press on the row. The colour is stored in the palette and does not follow the look later.
QLabel* ZKAboutBaseView::label(const QString& text, double fontSize, QColor color) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(systemFont(fontSize));
    setPaletteColor(label, QPalette::WindowText, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The separator is painted last, over the bottom line of the background. The pressed and separator
// colours are looked up at each paint, unlike background_, which was passed in at construction.
void ZKAboutBaseView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), pressed_ ? colorNamed("about_table_selected_row_color", colorWithHEX(0xE9E9E9))
                                      : background_);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colorNamed("about_separator_color", colorWithHEX(0xC1C1C1)));
}

void ZKAboutBaseView::mousePressEvent(QMouseEvent* event) {
    // A press the row does not use goes to QWidget, which ignores it and so lets the parent have
    // it. A used press stays accepted, which makes this row receive the matching release.
    if (!selectable_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void ZKAboutBaseView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The selection does not stay: the row acts once and shows as before.
    pressed_ = false;
    update();
    // Letting go outside the row cancels the click. The signal comes last because its receiver may
    // replace the rows, this one included.
    if (rect().contains(event->position().toPoint())) emit clicked(row_);
}

// ---- Rows -----------------------------------------------------------------------------------------

ZKAboutTitleView::ZKAboutTitleView(const QString& appName, const QString& version, const QString& copyright,
                                   QWidget* parent)
    : ZKAboutBaseView(0, false, colorNamed("about_back_color", colorWithHEX(0xF3F3F3)), parent),
      appNameLabel_(label(appName, 18, titleColor())), versionLabel_(label(version, 12, titleColor())),
      copyrightLabel_(label(copyright, 11, titleColor())) {
    QFont bold = appNameLabel_->font();
    bold.setBold(true);
    // font() gives a copy, so the bold version has to be set back.
    appNameLabel_->setFont(bold);
    for (QLabel* line : {appNameLabel_, versionLabel_, copyrightLabel_})
        line->setAlignment(Qt::AlignCenter);
}

// Offsets count from the top whatever the row's height: the lines cover 10 to 36, 37 to 53 and 55
// to 70, so a row needs 71 points to show them all above the separator.
void ZKAboutTitleView::resizeEvent(QResizeEvent*) {
    appNameLabel_->setGeometry(kMargin, 10, width() - 2 * kMargin, 26);
    versionLabel_->setGeometry(kMargin, 37, width() - 2 * kMargin, 16);
    copyrightLabel_->setGeometry(kMargin, 55, width() - 2 * kMargin, 15);
}

ZKAboutActionView::ZKAboutActionView(int row, const QImage& image, const QString& title, QWidget* parent)
    : ZKAboutBaseView(row, true, colorNamed("about_table_row_color", Qt::white), parent), imageView_(new QLabel(this)),
      title_(label(title, 13, titleColor())) {
    imageView_->setPixmap(QPixmap::fromImage(image));
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZKAboutActionView::resizeEvent(QResizeEvent*) {
    imageView_->setGeometry(kMargin, (height() - kImageSide) / 2, kImageSide, kImageSide);
    // In a row 320 wide the title starts at 48 and is 256 wide, ending 16 before the right edge.
    // The last line of the height is left to the separator.
    title_->setGeometry(kMargin + kImageSide + 12, 0, width() - 2 * kMargin - kImageSide - 12, height() - 1);
}

ZKAboutHeaderView::ZKAboutHeaderView(int row, const QString& title, QWidget* parent)
    : ZKAboutBaseView(row, false, colorNamed("about_back_color", colorWithHEX(0xF3F3F3)), parent),
      titleTextField_(label(title, 12, titleColor())) {}

void ZKAboutHeaderView::resizeEvent(QResizeEvent*) {
    titleTextField_->setGeometry(kMargin, 0, width() - 2 * kMargin, height() - 1);
}

// The row itself is not selectable; its buttons take their own clicks.
ZKFollowUsView::ZKFollowUsView(int row, QWidget* parent)
    : ZKAboutBaseView(row, false, colorNamed("about_table_row_color", Qt::white), parent) {
    for (std::size_t type = 0; type < buttons_.size(); ++type) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(followUsFace(type));
        button->setIconSize(QSize(kFollowUsSide, kFollowUsSide));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        // The position is captured by value, as the loop variable is gone by the time of a click.
        // When there is no URL for it, the click does nothing.
        connect(button, &QToolButton::clicked, this, [type] {
            if (const auto url = ZKOmbrelyn::urlWithType(std::int64_t(type))) openUrl(*url);
        });
        buttons_[type] = button;
    }
}

void ZKFollowUsView::resizeEvent(QResizeEvent*) {
    // Three buttons and two gaps make 3 * 36 + 2 * 20 = 148; in a row 320 wide they start at 86,
    // 142 and 198.
    const int total = int(buttons_.size()) * kFollowUsSide + int(buttons_.size() - 1) * kFollowUsSpacing;
    int x = (width() - total) / 2;
    for (QToolButton* button : buttons_) {
        button->setGeometry(x, (height() - kFollowUsSide) / 2, kFollowUsSide, kFollowUsSide);
        x += kFollowUsSide + kFollowUsSpacing;
    }
}

ZKAboutAppView::ZKAboutAppView(int row, const QImage& icon, const QString& title, const QString& description,
                               QWidget* parent)
    : ZKAboutBaseView(row, true, colorNamed("about_table_row_color", Qt::white), parent), appIcon_(new QLabel(this)),
      appTitle_(label(title, 13, titleColor())),
      appDescription_(label(description, 11, colorNamed("about_subtitle_color", colorWithHEX(0x7B7B7B)))) {
    appIcon_->setScaledContents(true);
    // The icon is fitted in device pixels, rounded up: 40 at a ratio of 1, 50 at 1.25, 80 at 2.
    // The label then scales the pixmap to its own 40-point square. A null icon leaves that square
    // empty and the texts where they are.
    const int side = int(std::ceil(kAppIconSide * devicePixelRatioF()));
    if (!icon.isNull()) appIcon_->setPixmap(QPixmap::fromImage(NewsImage::fitted(icon, side)));
    appIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZKAboutAppView::resizeEvent(QResizeEvent*) {
    // The texts start at 16 + 40 + 12 = 68, past the icon, and keep that place without one.
    const int textX = kMargin + kAppIconSide + 12;
    appIcon_->setGeometry(kMargin, (height() - kAppIconSide) / 2, kAppIconSide, kAppIconSide);
    appTitle_->setGeometry(textX, 11, width() - textX - kMargin, 18);
    appDescription_->setGeometry(textX, 31, width() - textX - kMargin, 16);
}
