/*
 * Lays out, paints and hit-tests one task row without being a widget. configure() copies the row's
 * content and colours into the cell, and setSelected() then decides between one line with the
 * count and wrapped text with the play button. Painting and hit testing go through the same
 * rectangle functions and the same shows...() answers, so a control can be hit only where it is
 * drawn. The cell keeps no row position: the caller passes the row's rectangle with each call.
 */
#include "screens/KTTaskCell.h"

#include "platform/desktop/ZKColors.h"
#include "platform/desktop/ZKFonts.h"
#include "screens/TimerScreenImages.h"
#include "screens/logic/KTTasksViewControllerLogic.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kMargin = 12;
constexpr int kCheckBoxSize = 16;
constexpr int kTitleLeft = 38;
constexpr int kCountWidth = 76;
constexpr int kPomodoroImageSize = 12;
constexpr int kPlayButtonSize = 22;
constexpr double kCountMaxSize = 16;
constexpr double kCountMinSize = 12;

// Controls sit in the row's first 40 points, also when the title wraps below.
QRect inFirstLine(const QRect& row, int x, int width, int height) {
    // The offset uses the fixed row height and not the row's own: a 16 high box starts 12 below
    // the top, whether the row is 40 or 90 high.
    return QRect(x, row.top() + (KTTaskCell::kRowHeight - height) / 2, width, height);
}

} // namespace

KTTaskCell::KTTaskCell() : countFont_(namedFont(QStringLiteral("Helvetica Neue"), kCountMaxSize)) {}

QFont KTTaskCell::titleFont() {
    return namedFont(QStringLiteral("Helvetica Neue"), 16);
}

int KTTaskCell::expandedHeight(double textHeight) {
    // A text height of 19.2 gives 34 after rounding down and so the minimum of 40; 38.4 gives 53.
    return std::max(kRowHeight, static_cast<int>(std::floor(textHeight + 15)));
}

void KTTaskCell::configure(const KTTaskRowContent& content, const std::string& taskId) {
    titleColor_ = colorNamed("main_label_color", QColor::fromRgbF(0.48828125, 0.48828125, 0.48828125));
    countColor_ = colorNamed("intervals_lable_color", colorWithHEX(0xFDA39A));
    separatorColor_ = colorNamed("separators_color", QColor::fromRgbF(0.921875, 0.921875, 0.921875));
    checkBoxColor_ = colorNamed("details_fields_border_color", QColor::fromRgbF(0.7, 0.7, 0.7));

    isDone_ = content.isDone;
    title_ = QString::fromStdString(content.title);
    taskId_ = taskId;
    isOtherCell_ = content.isDefaultTask;
    countText_ = QString::fromStdString(content.countText);
    // Must come after countText_ is set, because the font size is found by measuring that text.
    updateCountFont();
}

void KTTaskCell::updateCountFont() {
    // Leaves 68 of the 76 points for the text.
    const double room = kCountWidth - 8;
    // Starts again from the largest size, so a shorter count gets its bigger font back after a
    // long one had shrunk it.
    countFontSize_ = kCountMaxSize;
    // Measures at 16, 15, 14 and 13; size 12 is taken without measuring, so a very long count can
    // still be wider than the room.
    while (countFontSize_ > kCountMinSize &&
           QFontMetricsF(resizedFont(countFont_, countFontSize_)).horizontalAdvance(countText_) > room)
        countFontSize_ -= 1;
    countFont_ = resizedFont(countFont_, countFontSize_);
}

QRect KTTaskCell::checkBoxRect(const QRect& row) const {
    return inFirstLine(row, row.left() + kMargin, kCheckBoxSize, kCheckBoxSize);
}

QRect KTTaskCell::titleRect(const QRect& row) const {
    // The 14 taken from the height is 7 above and 7 below, so a 40 high row leaves 26 for the
    // title. The width is fixed and does not follow the row's.
    return QRect(row.left() + kTitleLeft, row.top() + 7, kTitleWidth, row.height() - 14);
}

QRect KTTaskCell::countRect(const QRect& row) const {
    // QRect::right() is the last pixel inside the row. For a row at x 0 and 300 wide it is 299, so
    // the count starts at 215 and the icon left of it at 203, just after the title's last pixel at
    // 202.
    return inFirstLine(row, row.right() - 8 - kCountWidth, kCountWidth, 24);
}

QRect KTTaskCell::pomodoroImageRect(const QRect& row) const {
    return inFirstLine(row, countRect(row).left() - kPomodoroImageSize, kPomodoroImageSize,
                       kPomodoroImageSize);
}

QRect KTTaskCell::playButtonRect(const QRect& row) const {
    return inFirstLine(row, row.right() - kMargin - kPlayButtonSize, kPlayButtonSize, kPlayButtonSize);
}

std::optional<KTTaskCell::Hit> KTTaskCell::hitAt(const QRect& row, QPoint at) const {
    // An empty id means the cell was not configured with a task, so there is nothing a click could
    // act on.
    if (taskId_.empty()) return std::nullopt;
    // Icon and count form one target, and the area reported for a hit covers both.
    const QRect count = countRect(row).united(pomodoroImageRect(row));
    if (showsCheckBox() && checkBoxRect(row).contains(at))
        return Hit{Control::CheckBox, taskId_, checkBoxRect(row)};
    if (showsPlayButton() && playButtonRect(row).contains(at))
        return Hit{Control::PlayButton, taskId_, playButtonRect(row)};
    // The count's rectangle overlaps the play button's, but showsCount() and showsPlayButton() are
    // never true together, so the order of these two tests does not matter.
    if (showsCount() && count.contains(at)) return Hit{Control::Count, taskId_, count};
    return std::nullopt;
}

void KTTaskCell::paint(QPainter& painter, const QRect& row, bool editing) const {
    // The painter belongs to the caller; restore() at the end gives back its pen, brush, font and
    // render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (showsCheckBox()) paintCheckBox(painter, checkBoxRect(row));
    if (!editing) {
        painter.setFont(titleFont());
        painter.setPen(titleColor_);
        const QRect title = titleRect(row);
        // The wrapped text starts at the top because the row grows downwards; the single line is
        // centred in the title's rectangle and cut with an ellipsis at its width.
        if (selected_) {
            painter.drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title_);
        } else {
            const QString line = QFontMetrics(titleFont()).elidedText(title_, Qt::ElideRight, title.width());
            painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        }
    }
    if (showsCount()) {
        paintPomodoroImage(painter, pomodoroImageRect(row));
        painter.setFont(countFont_);
        painter.setPen(countColor_);
        painter.drawText(countRect(row), Qt::AlignCenter | Qt::TextSingleLine, countText_);
    }
    if (showsPlayButton()) paintPlayButton(painter, playButtonRect(row));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Lies on the row's last pixel line, indented on the left by the margin and running to the
    // right edge.
    painter.fillRect(QRect(row.left() + kMargin, row.bottom(), row.width() - kMargin, 1), separatorColor_);
    painter.restore();
}

void KTTaskCell::paintCheckBox(QPainter& painter, const QRect& box) const {
    // Half a pixel inwards, so that the 1 wide outline covers whole pixels and stays inside the
    // box.
    const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isDone_ ? applicationGreen() : checkBoxColor_, 1));
    painter.setBrush(isDone_ ? applicationGreen() : Qt::transparent);
    painter.drawRoundedRect(frame, 3, 3);
    if (!isDone_) return;
    QPainterPath tick;
    // For a box at 0, 0 the frame runs from 0.5 to 15.5, so the tick goes from (4, 8) down to (7,
    // 11.5) and up to (12, 4.5).
    tick.moveTo(frame.left() + 3.5, frame.center().y());
    tick.lineTo(frame.left() + 6.5, frame.bottom() - 4);
    tick.lineTo(frame.right() - 3.5, frame.top() + 4);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

void KTTaskCell::paintPlayButton(QPainter& painter, const QRect& box) const {
    painter.drawImage(box, timerScreenImage("Play_green"));
}

void KTTaskCell::paintPomodoroImage(QPainter& painter, const QRect& box) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(countColor_);
    painter.drawEllipse(QRectF(box).adjusted(1, 1, -1, -1));
}
