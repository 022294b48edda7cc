/*
 * Builds the detail editor's row list from the model's current task and finds positions in it by
 * key. The list is a snapshot: when the task or its due date changes, configurateStruct has to run
 * again before the indexes match.
 */
#include "screens/logic/details/HVDatailConfigurator.h"

#include "platform/foundation/Bundle.h"
#include "screens/logic/details/HVDatailModel.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "tasks/KTTask.h"

void HVDatailConfigurator::configurateStruct(const HVDatailModel& model) {
    const auto row = [this](const char* key, const char* rowClass, const char* title) {
        addRow(HVRow::rowWithKeyClass(key, rowClass, *title ? Bundle::main().localizedString(title) : ""));
    };
    const bool notDefault = !model.task() || !model.task()->isDefaultTask();
    // Starting from empty keeps repeated calls from piling up duplicate rows.
    removeAllRows();
    row(kTitleRowKey, "HVTextCellView", "Title");
    row(kNoteRowKey, "HVTextCellView", "Notes");
    row(kWorkTypeKey, "HVTaskWorkTypeCellView", "Work type");
    if (notDefault) {
        row(kCheckDueDateKey, "HVTwoChecksCellView", "Due Date");
        // With no task the model reports this key as not visible, so the check row stands alone.
        if (model.isVisibleParameter(kChangeDueDateKey)) row(kChangeDueDateKey, "HVDateCellView", "");
    }
    row(kTagsControll, "HVTagsCellView", "Tags");
    if (notDefault) row(kExpectedIntervals, "HVIntervalsCellView", "Estimated intervals");
    row(kCompletedIntervals, "HVIntervalsCellView", "Completed intervals");
}

std::optional<std::size_t> HVDatailConfigurator::find(std::optional<std::string_view> key) const {
    if (!key) return std::nullopt;
    for (std::size_t i = 0; i < rowsOrderArray_.size(); ++i)
        if (rowsOrderArray_[i].key == *key) return i;
    return std::nullopt;
}

std::size_t HVDatailConfigurator::indexForRowWithKey(std::optional<std::string_view> key) const {
    // A result of 0 can mean the first row or no match.
    return find(key).value_or(0);
}

std::size_t HVDatailConfigurator::indexForNextRowForKey(std::optional<std::string_view> key) const {
    const auto index = find(key);
    // With all eight rows present, the work type at 2 gives 3 and the completed count at 7 wraps
    // to 0.
    return index && *index + 1 < rowsOrderArray_.size() ? *index + 1 : 0;
}
