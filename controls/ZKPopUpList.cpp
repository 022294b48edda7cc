/*
 * Shows a model's rows in a pop-up list sized from their text and the screen. `popUpAt()` makes
 * the checked row current, then measures, places and shows the window. After that the pointer,
 * through the list's signals, and the keys, through `eventFilter()`, move the current row or end
 * in `activate()`. The model's rows have to be set before `popUpAt()`, which takes the size from
 * them once.
 */
#include "controls/ZKPopUpList.h"

#include "controls/ZKPopUpListModel.h"

#include <QCursor>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kCheckColumn = 22;
constexpr int kSideMargin = 8;
constexpr int kShortcutGap = 24;
constexpr int kRowPadding = 8;
// Rows measured for the width when the list opens: a long list is never measured whole.
constexpr int kMeasuredRows = 40;
// Kept free at the screen's sides, as a menu keeps its margins there.
constexpr int kScreenMargin = 8;

int kindOf(const QModelIndex& index) {
    return index.data(ZKPopUpListModel::KindRole).toInt();
}

// Paints a row as a menu item: a separator line, or the plain title cut in its middle, a check
// mark before the current element and a command's shortcut at the right.
class RowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect rect = option.rect;
        if (kindOf(index) == ZKPopUpListModel::Separator) {
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(rect.left() + kSideMargin, rect.center().y(), rect.right() - kSideMargin,
                              rect.center().y());
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) painter->fillRect(rect, option.palette.highlight());
        const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->setPen(ink);
        painter->setFont(option.font);
        if (index.data(ZKPopUpListModel::CheckedRole).toBool()) {
            QPainterPath check;
            const double y = rect.center().y();
            // The mark spans 6 to 16 pixels from the left, inside the 22 kept free before the
            // text.
            check.moveTo(rect.left() + 6, y);
            check.lineTo(rect.left() + 9.5, y + 3.5);
            check.lineTo(rect.left() + 16, y - 4);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->strokePath(check, QPen(ink, 1.6));
        }
        const QFontMetrics metrics(option.font);
        // In a row from 0 to 199 the text runs from 22 to 191; a shortcut 30 wide then moves the
        // title's right end to 191 - 30 - 24 = 137.
        QRect text = rect.adjusted(kCheckColumn, 0, -kSideMargin, 0);
        const QString shortcut = index.data(ZKPopUpListModel::ShortcutRole).toString();
        if (!shortcut.isEmpty()) {
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, shortcut);
            text.setRight(text.right() - metrics.horizontalAdvance(shortcut) - kShortcutGap);
        }
        // Plain drawing: titles from synced data never show markup or mnemonics.
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideMiddle, std::max(0, text.width())));
        painter->restore();
    }

    // The height must not depend on the index, since the view takes the first row's for all. The
    // width is only nominal: `preferredWidth()` finds the real one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {1, QFontMetrics(option.font).height() + kRowPadding};
    }
};

} // namespace

ZKPopUpList::ZKPopUpList(QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(new ZKPopUpListModel(this)), list_(new QListView(this)) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->addWidget(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new RowDelegate(list_));
    // Every row as high as the first: the view lays out a long list without asking each row.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, `entered` would come only while a mouse button is held down.
    list_->setMouseTracking(true);
    // The list has the keyboard focus, so its key presses are seen here before it handles them.
    list_->installEventFilter(this);
    setFocusProxy(list_);
    connect(list_, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        // A list that opens under a resting pointer keeps the checked row current, as a menu does.
        if (QCursor::pos() == pointerAtOpening_) return;
        if (index.flags() & Qt::ItemIsSelectable) list_->setCurrentIndex(index);
    });
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
}

// Commands are all measured with their shortcuts, elements only around the current row: row 100
// gives rows 80 to 119, no current row gives 0 to 39. A longer title elsewhere is cut when
// painted. The scroll bar's width is counted even if none shows.
int ZKPopUpList::preferredWidth() const {
    const QFontMetrics metrics(list_->font());
    int widest = 0;
    for (const auto& command : model_->commands()) {
        const QString shortcut = command.shortcut.toString(QKeySequence::NativeText);
        widest = std::max(widest, metrics.horizontalAdvance(command.title) +
                                      (shortcut.isEmpty() ? 0 : kShortcutGap + metrics.horizontalAdvance(shortcut)));
    }
    const int current = std::max(0, list_->currentIndex().row());
    const int first = std::max(0, current - kMeasuredRows / 2);
    for (int row = first; row < std::min(model_->rowCount(), first + kMeasuredRows); ++row)
        if (model_->elementAt(row))
            widest = std::max(widest, metrics.horizontalAdvance(model_->index(row).data().toString()));
    return widest + kCheckColumn + kSideMargin + list_->verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

void ZKPopUpList::popUpAt(QPoint at, int minimumWidth) {
    const QModelIndex checked = model_->index(model_->checkedRow());
    // Must come before `preferredWidth()`, which measures around the current row. With no checked
    // row the index is invalid and the current row is cleared.
    list_->setCurrentIndex(checked);
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = this->screen();
    const QRect room =
        screen->availableGeometry().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    // An empty list reports -1; at least 1 keeps the division below valid.
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    const int frame = 2 * frameWidth();
    // Whole rows only: with 800 pixels of room, a frame of 2 and rows of 24, 798 / 24 gives 33
    // rows, and a longer list scrolls.
    const int rows = std::clamp(model_->rowCount(), 1, std::max(1, (room.height() - frame) / rowHeight));
    const QSize size(std::min(std::max(minimumWidth, preferredWidth()), room.width()), rows * rowHeight + frame);
    // Within the screen: moved up or left where it would run past an edge, as a menu is.
    const QPoint topLeft(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width() + 1)),
                         std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height() + 1)));
    // With room from x 8 to 1911 and a list 200 wide, an `at` of x 1800 becomes 1712. The inner
    // `std::max` keeps the clamp's bounds in order when the list is larger than the room.
    setGeometry(QRect(topLeft, size));
    // Taken before `show()`, which can already bring the row under the pointer as entered.
    pointerAtOpening_ = QCursor::pos();
    show();
    // Centring needs the viewport's final size, so it follows `setGeometry()` and `show()`.
    list_->scrollTo(checked, QAbstractItemView::PositionAtCenter);
    list_->setFocus();
}

void ZKPopUpList::activate(int row) {
    // Covers separators and row -1, which Return passes when no row is current; the list then
    // stays open.
    if (!(model_->flags(model_->index(row)) & Qt::ItemIsSelectable)) return;
    // `hideEvent()` runs within this call, so `onHidden` is called before `onChosen`.
    hide();
    if (onChosen) onChosen(row);
}

QRect ZKPopUpList::globalRowRect(int row) const {
    const QRect rect = list_->visualRect(model_->index(row)).intersected(list_->viewport()->rect());
    if (rect.isEmpty()) return {};
    return QRect(list_->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// With elements in rows 0 to 2, a separator in 3 and a command in 4, Down from 2 gives 4 and Down
// from 4 stays. From -1, Down starts at row 0 and Up finds nothing.
int ZKPopUpList::choosableFrom(int row, int step) const {
    for (int next = row + step; next >= 0 && next < model_->rowCount(); next += step)
        if (model_->flags(model_->index(next)) & Qt::ItemIsSelectable) return next;
    return row;
}

bool ZKPopUpList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_ || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int next = choosableFrom(current, key->key() == Qt::Key_Down ? 1 : -1);
        if (next >= 0) list_->setCurrentIndex(model_->index(next));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(current);
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        break;
    }
    // Tested last, so the keys handled above never run a command from here.
    const int command = model_->commandRowForShortcut(QKeySequence(key->keyCombination()));
    // Left to the list, which has its own handling for keys such as Page Down.
    if (command < 0) return false;
    activate(command);
    return true;
}

void ZKPopUpList::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (onHidden) onHidden();
}
