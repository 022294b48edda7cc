#include "screens/KTPomodorosView.h"

#include "controls/KTDatePicker.h"
#include "platform/desktop/Localized.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "timer/KTPomodoro.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>
#include <memory>

namespace {

constexpr int kRowHeight = 30;
constexpr int kDurationWidth = 80;

QTableWidgetItem* plainItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Start times in the user's calendar, as the start editor shows them.
std::unique_ptr<DateFormatter> makeStartFormatter() {
    const Calendar& calendar = *Calendar::current();
    return std::make_unique<DateFormatter>(calendar,
                                           calendar.stylePattern(DateStyle::Short, DateStyle::Short));
}

QString durationText(double seconds) {
    return QStringLiteral("%1 %2").arg(std::llround(seconds / 60)).arg(localized("min"));
}

// The cell under the open editor draws no text, so the editor is not drawn over the old value.
class UnderEditorDelegate : public QStyledItemDelegate {
  public:
    explicit UnderEditorDelegate(KTPomodorosView* view) : QStyledItemDelegate(view), view_(view) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (view_->editor() && index == view_->editingIndex()) option->text.clear();
    }

  private:
    KTPomodorosView* view_;
};

} // namespace

KTPomodorosView::KTPomodorosView(KTTaskIntervalsList::Order order, QWidget* parent)
    : QTableWidget(0, 2, parent), intervals_(order) {
    setHorizontalHeaderLabels({localized("Start"), localized("Duration")});
    // The start, date and time, takes the room the duration leaves.
    horizontalHeader()->setSectionResizeMode(StartColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(DurationColumn, QHeaderView::Fixed);
    setColumnWidth(DurationColumn, kDurationWidth);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // A start time is one line; a row has room for no more.
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new UnderEditorDelegate(this));
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { startEditing(std::size_t(row), Column(column)); });
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto row = selectedRow();
        if (editor_ && row && intervals_.pomodoroIDForRow(*row) != editingID_) endEditing();
    });
}

KTPomodorosView::~KTPomodorosView() {
    dropEditor();
}

void KTPomodorosView::reload() {
    // One read of the task's intervals: a read per row made a count of 9,999 take seconds.
    const auto pomodoros = intervals_.pomodorosInRowOrder();
    setRowCount(int(pomodoros.size()));
    const auto starts = makeStartFormatter();
    for (std::size_t row = 0; row < pomodoros.size(); ++row) {
        const auto& pomodoro = *pomodoros[row];
        setItem(int(row), StartColumn,
                plainItem(QString::fromStdString(starts->format(pomodoro.startTimeStamp()))));
        setItem(int(row), DurationColumn, plainItem(durationText(pomodoro.commonTimeInterval())));
    }
    placeEditor();
}

int KTPomodorosView::oneLineWidth() const {
    // Two digits in every field: the widest start the format shows.
    const double widest =
        Calendar::current()->parse("2026-12-28 22:58:00", "yyyy-MM-dd HH:mm:ss").value_or(0);
    const int start =
        fontMetrics().horizontalAdvance(QString::fromStdString(makeStartFormatter()->format(widest)));
    // The cell's text margins, with a little to spare for a wider text of another locale.
    const int margins = 4 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return start + margins + kDurationWidth + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

std::optional<std::size_t> KTPomodorosView::selectedRow() const {
    const auto selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    return std::size_t(selected.first().row());
}

void KTPomodorosView::selectRowAtIndex(std::optional<std::size_t> row) {
    clearSelection();
    if (!row || int(*row) >= rowCount()) return;
    selectRow(int(*row));
    scrollTo(model()->index(int(*row), 0));
}

void KTPomodorosView::startEditing(std::size_t row, Column column) {
    endEditing();
    const auto pomodoro = intervals_.pomodoroForRow(row);
    if (!pomodoro) return;
    editingID_ = pomodoro->ID();
    editingColumn_ = column;
    if (column == StartColumn) {
        auto* picker = new KTDatePicker(CalendarDateEdit::YearMonthDay | CalendarDateEdit::HourMinute, viewport());
        picker->setDateValue(pomodoro->startTimeStamp());
        editor_ = picker;
    } else {
        auto* field = new QLineEdit(durationText(pomodoro->commonTimeInterval()), viewport());
        field->setFrame(false);
        field->selectAll();
        editor_ = field;
    }
    editor_->installEventFilter(this);
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void KTPomodorosView::endEditing() {
    if (!editor_) return;
    const std::string id = editingID_;
    const bool start = editingColumn_ == StartColumn;
    const double value = start ? static_cast<KTDatePicker*>(editor_.data())->dateValue()
                               : KTTaskIntervalsList::durationFromText(
                                     static_cast<QLineEdit*>(editor_.data())->text().toStdString());
    dropEditor();
    const auto row = intervals_.rowOfPomodoroWithID(id);
    const auto pomodoro = row ? intervals_.pomodoroForRow(*row) : nullptr;
    // An unchanged start is no edit, so an interval that already fails the check is not refused.
    if (pomodoro && start && value != pomodoro->startTimeStamp()) intervals_.commitStartTimeStamp(id, value);
    if (pomodoro && !start) intervals_.commitDuration(id, value);
    if (onDidEndEditing) onDidEndEditing(id);
}

void KTPomodorosView::dropEditor() {
    if (!editor_) return;
    QWidget* editor = editor_;
    editor_ = nullptr;
    editingID_.clear();
    // The table keeps the keys; the editor's own focus-out finds nothing open.
    if (editor->hasFocus()) setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    viewport()->update();
}

QModelIndex KTPomodorosView::editingIndex() const {
    const auto row = editor_ ? intervals_.rowOfPomodoroWithID(editingID_) : std::nullopt;
    return row ? model()->index(int(*row), editingColumn_) : QModelIndex();
}

void KTPomodorosView::placeEditor() {
    if (!editor_) return;
    const QModelIndex cell = editingIndex();
    if (!cell.isValid()) {
        // The interval went (merged, deleted by a sync): nothing is left to store.
        dropEditor();
        return;
    }
    editor_->setGeometry(visualRect(cell));
    viewport()->update();
}

bool KTPomodorosView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endEditing();
                return true;
            }
            if (key == Qt::Key_Escape) {
                dropEditor(); // stores nothing
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Another window or a menu taking the focus leaves the edit open.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) endEditing();
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void KTPomodorosView::updateGeometries() {
    QTableWidget::updateGeometries();
    placeEditor();
}

void KTPomodorosView::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    placeEditor();
}
