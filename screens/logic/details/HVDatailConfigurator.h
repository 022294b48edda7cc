#pragma once

#include "screens/logic/details/HVRow.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

class HVDatailModel;

// The ordered rows of the task detail editor.
class HVDatailConfigurator {
  public:
    // Title, notes, work type; for a task other than the default task the due-date check and,
    // while the task has a due date, the date; tags; again not for the default task the estimate;
    // last the completed count. With no task the due-date check and estimate rows are present.
    void configurateStruct(const HVDatailModel& model);

    void addRow(HVRow row) { rowsOrderArray_.push_back(std::move(row)); }
    void removeAllRows() { rowsOrderArray_.clear(); }
    const HVRow& rowObjectAtIndex(std::size_t index) const { return rowsOrderArray_.at(index); }
    std::size_t numberOfRows() const { return rowsOrderArray_.size(); }
    const std::vector<HVRow>& rowsOrderArray() const { return rowsOrderArray_; }
    // The first row with the key; 0 for none.
    std::size_t indexForRowWithKey(std::optional<std::string_view> key) const;
    // The row after the one with the key, wrapping to 0 after the last; 0 for none.
    std::size_t indexForNextRowForKey(std::optional<std::string_view> key) const;

  private:
    std::optional<std::size_t> find(std::optional<std::string_view> key) const;

    std::vector<HVRow> rowsOrderArray_;
};
