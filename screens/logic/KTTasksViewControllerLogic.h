#pragma once

#include "platform/foundation/Scheduler.h"
#include "screens/logic/KTTasksViewPorts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class KTAppSettings;
class KTTask;
class KTTasksList;

// One row of the table as of the last reload.
struct KTTasksRow {
    enum class Kind { Task, DayHeader, OtherHeader };
    Kind kind = Kind::Task;
    // Task rows: the task shown, named by id when acted on.
    std::shared_ptr<KTTask> task;
    std::string taskId;
    // Day headers: the middle of the day's range, to be shown as a full date without time.
    double date = 0;
};

// What a task row shows, read when the view paints it.
struct KTTaskRowContent {
    std::string title;     // localized; plain text
    std::string countText; // "3" or "3/4"
    bool isDone = false;
    bool isDefaultTask = false; // "Other": no check box, no rename
};

// The context menu's items in order; titles are English keys of the string table.
enum class KTTasksMenuAction { Start, Done, Paste, Delete, ShowHideDetails, ShowOtherTask, Separator };
struct KTTasksMenuItem {
    KTTasksMenuAction action;
    std::string title; // empty for a separator
    bool enabled = true;
};
struct KTTasksMenu {
    // The task row under the pointer when the menu opened; the actions act on this id.
    std::optional<std::size_t> row;
    std::optional<std::string> taskId;
    std::vector<KTTasksMenuItem> items;
};

// The task list screen without its widgets: the view (cells, table model, drag, menu, popover)
// is driven through this class and KTTasksView, and forwards every gesture here. The logic holds
// the rows of the last reload, the selection, the expanded-row bookkeeping and the editing gate.
// Whatever acts after a question, a menu or a delay acts on the task id captured before it, and
// does nothing when that task is gone.
class KTTasksViewControllerLogic {
  public:
    enum State { ToDo = 0, Done = 1 };
    static constexpr std::size_t maxSearchLength = 100;
    static constexpr double searchDelay = 0.3;
    static constexpr double headerRowHeight = 20;
    static constexpr double taskRowHeight = 40;
    static constexpr double measureWidth = 165;

    KTTasksViewControllerLogic(KTTasksView& view, const KTTextMeasurer& measurer,
                               KTSettingsWindowOpener& settingsOpener);
    ~KTTasksViewControllerLogic();
    KTTasksViewControllerLogic(const KTTasksViewControllerLogic&) = delete;
    KTTasksViewControllerLogic& operator=(const KTTasksViewControllerLogic&) = delete;

    // Non-owning; their owners clear them before letting go.
    void setDataSource(KTTasksViewDataSource* dataSource);
    void setDelegate(KTTasksViewControllerDelegate* delegate) { delegate_ = delegate; }

    // ---- Rows -----------------------------------------------------------------------------------
    int state() const { return state_; }
    std::size_t rowCount() const { return rows_.size(); }
    const KTTasksRow& row(std::size_t row) const { return rows_.at(row); }
    KTTaskRowContent content(std::size_t row) const;
    std::optional<std::size_t> rowOfTask(const std::string& taskId) const;
    // The table's selection (always a task row) and the expanded row.
    std::optional<std::size_t> selectedRow() const { return selectedRow_; }
    std::optional<std::string> selectedTaskId() const;
    std::optional<std::size_t> expandedRow() const { return currentSelectedRow_; }
    // Only the expanded row is measured.
    double rowHeight(std::size_t row) const;
    // Only task rows can be selected.
    bool canSelectRow(std::size_t row) const;
    // A task row showing the default task; asked without building the row's content.
    bool isDefaultTaskRow(std::size_t row) const;

    // ---- Screen state ---------------------------------------------------------------------------
    bool isEditing() const { return editingTaskId_.has_value(); }
    const std::optional<std::string>& editingTaskId() const { return editingTaskId_; }
    const std::string& searchString() const { return searchText_; }
    bool isFilterEnabled() const;
    bool isDetailsShown() const;
    bool isSyncAnimating() const { return animateLoader_; }
    // "Done" in To Do, "Undone" in Done.
    std::string titleForDoneButton() const;
    // The stored title; empty for an unknown id.
    std::string titleForTaskWithID(const std::string& taskId) const;

    // ---- Life cycle -----------------------------------------------------------------------------
    // Reloads keeping the selection by task id; nothing while a title is being edited.
    void update();
    void viewDidAppear();
    void viewWillDisappear();
    void setAnimateLoader(bool animate);

    // ---- Gestures -------------------------------------------------------------------------------
    // The user selected a row (none: cleared); a row that cannot be selected changes nothing.
    void selectRow(std::optional<std::size_t> row);
    void doubleClickRow(std::size_t row);
    // Space on the table toggles the selected task; false (no selected row) leaves the key to the
    // usual handling.
    bool spacePressedForRow(std::size_t row);
    bool canChangeSegment() const { return !isEditing(); }
    void segmentSelected(int index);
    void addButtonDidPressed();
    void deleteButtonPressed();
    void pasteFromBuffer();
    bool checkUncheckSelectedTask();
    void selectTaskWithID(const std::string& taskId);
    void searchTextChanged(const std::string& text);
    void clearSearch();
    void syncButtonDidPressed();
    void timerButtonDidPressed();
    void showFilters();
    void showHideDetailsButtonDidPress();
    void columnDidResize();

    // ---- Row cells ------------------------------------------------------------------------------
    void taskCellDoneAction(const std::string& taskId);
    void taskCellStartAction(const std::string& taskId);
    // After the task, or at the top without one.
    void taskCellPasteAction(const std::optional<std::string>& taskId);
    void taskCellDeleteAction(const std::string& taskId);
    // The editor of that task's row opened or closed.
    void taskCellChangeEditingMode(const std::string& taskId, bool editing);
    // The editor's live text; the field's width and the table's visible height in points.
    void taskCellChangedTitle(const std::string& text, double fieldWidth, double visibleHeight);
    // Editing ended with that text: trimmed of spaces and tabs, blank is "New Task". Answers the
    // title as stored, for the row to show.
    std::string taskCellDidEndEditing(const std::string& taskId, const std::string& text);

    // ---- Reordering and menu --------------------------------------------------------------------
    // A drag of that row may start: the block gets the dragged task's id, or nothing when refused.
    void requestDrag(std::size_t row, std::function<void(std::optional<std::string>)> answer);
    // Only between rows (above a row, or at the end), in To Do.
    bool validateDrop(std::size_t row, bool onRow) const;
    // The drop of a drag's ids (none: not a reorder drag) above that row; true when accepted.
    bool acceptDrop(const std::optional<std::vector<std::string>>& ids, std::size_t row);
    // Nothing while a title is being edited; the row is none on empty space.
    std::optional<KTTasksMenu> contextMenu(std::optional<std::size_t> row) const;
    void performMenuAction(KTTasksMenuAction action, const std::optional<std::string>& taskId);
    // The interval-count editor changed a count, or closed.
    void countEditorDidChange();
    void countEditorDidClose();

  private:
    KTTasksList* tasksList() const;
    KTAppSettings* appSettings() const;
    std::shared_ptr<KTTask> taskByID(const std::string& taskId) const;
    // Reads the rows again; the selection stays on its row when that is still a task row.
    void reloadTable();
    // While a title is being edited a reload would pull the rows from under its editor: it is
    // put off until the editor closes. True when put off.
    bool deferReloadWhileEditing();
    void setState(int state);
    // Selects the row (none: deselects) unless it is selected already.
    void select(std::optional<std::size_t> row);
    void selectionDidChange();
    void selectTaskNearRow(std::size_t row);
    // Resets the expanded-row bookkeeping.
    void breakAdjustParametrs();
    // Asks the view to end any editing; false while a title is still being edited.
    bool endEditing();
    // Ends editing, closes a settings window opened here and stops the sync control's turning;
    // false while a title is still being edited.
    bool prepareToLeave();
    void deleteTaskWithIndex(std::size_t row);
    void runSearch();
    // The expanded row's height: its title measured, or the editor's live text.
    double expandedRowHeight() const;
    // From the table's top to the row's bottom edge.
    double rowBottom(std::size_t row) const;
    // Where a drop above row t moves the task of row s (from the rows as shown): the target and
    // whether above it; no target when the drop changes nothing.
    std::pair<std::shared_ptr<KTTask>, bool> dropTarget(std::size_t s, std::size_t t) const;

    KTTasksView& view_;
    const KTTextMeasurer& measurer_;
    KTSettingsWindowOpener& settingsOpener_;
    KTTasksViewDataSource* dataSource_ = nullptr;
    KTTasksViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>();

    std::vector<KTTasksRow> rows_;
    int state_ = ToDo;
    std::optional<std::size_t> selectedRow_;
    std::optional<std::size_t> currentSelectedRow_;
    std::optional<std::size_t> previousSelectedRow_;
    std::optional<std::string> editingTaskId_;
    std::optional<std::string> editingText_;
    std::string searchText_;
    bool animateLoader_ = false;
    // An update came while a title was being edited.
    bool reloadSkipped_ = false;
    CancelHandle pendingSearch_;
    CancelHandle pendingReselect_;
    mutable std::optional<double> expandedHeight_;
    std::uint64_t searchResultObserver_ = 0;
};
