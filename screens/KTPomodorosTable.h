#pragma once

#include <cstddef>
#include <optional>

class KTTaskIntervalsList;
class QTableWidget;

// The table of a task's intervals (start, duration), as the intervals tab and the count editor
// show it.
namespace KTPomodorosTable {

QTableWidget* make();
void fill(QTableWidget& table, const KTTaskIntervalsList& intervals);
std::optional<std::size_t> selectedRow(const QTableWidget& table);
// Selects that row alone, or none.
void selectRow(QTableWidget& table, std::optional<std::size_t> row);

} // namespace KTPomodorosTable
