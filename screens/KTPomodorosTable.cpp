/*
 * Builds a two-column, read-only table and fills it from a list of intervals. The functions keep
 * no state of their own: make creates the table, fill rewrites its rows, and the selection
 * functions translate between Qt's int rows and optional indexes.
 */
#include "screens/KTPomodorosTable.h"

#include "platform/desktop/Localized.h"
#include "screens/logic/details/KTTaskIntervalsList.h"
#include "timer/KTPomodoro.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <cmath>

namespace {

constexpr int kRowHeight = 30;

QTableWidgetItem* plainItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable makes the cell read-only whatever the table's edit triggers
    // are.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

namespace KTPomodorosTable {

QTableWidget* make() {
    auto* table = new QTableWidget(0, 2);
    table->setHorizontalHeaderLabels({localized("Start"), localized("Duration")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

void fill(QTableWidget& table, const KTTaskIntervalsList& intervals) {
    const std::size_t rows = intervals.numberOfRows();
    // Surplus rows are dropped and missing ones added here; setItem then replaces the old items,
    // which the table owns and deletes.
    table.setRowCount(int(rows));
    const QLocale locale;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto pomodoro = intervals.pomodoroForRow(row);
        // The stamp is in seconds and Qt wants milliseconds, so 1000.5 becomes 1000500; rounding
        // avoids losing a millisecond to a truncated fraction.
        const QDateTime start =
            QDateTime::fromMSecsSinceEpoch(qint64(std::llround(pomodoro->startTimeStamp() * 1000)));
        table.setItem(int(row), 0, plainItem(locale.toString(start, QLocale::ShortFormat)));
        // Seconds are shown as whole minutes, halves rounded up: 1500 gives 25 and 90 gives 2.
        table.setItem(int(row), 1,
                      plainItem(QStringLiteral("%1 %2")
                                    .arg(std::llround(pomodoro->commonTimeInterval() / 60))
                                    .arg(localized("min"))));
    }
}

std::optional<std::size_t> selectedRow(const QTableWidget& table) {
    const auto selected = table.selectionModel()->selectedRows();
    // An empty optional stands for no selection, which keeps it distinct from row 0.
    if (selected.isEmpty()) return std::nullopt;
    return std::size_t(selected.first().row());
}

void selectRow(QTableWidget& table, std::optional<std::size_t> row) {
    table.clearSelection();
    // An index at or past the end leaves the table with nothing selected, because the selection
    // was already cleared.
    if (row && int(*row) < table.rowCount()) table.selectRow(int(*row));
}

} // namespace KTPomodorosTable
