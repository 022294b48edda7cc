#pragma once

#include <functional>
#include <optional>
#include <string>

class KTAppSettings;
class KTTasksList;

// What the task list screen's logic reaches outside itself, as small ports: the view implements
// KTTasksView, the navigation controller the delegate and data source, the desktop the rest.
// Tests give recording fakes.

// Measures a title as the expanded row sets it: "HelveticaNeue" 16 pt, wrapped by words in the
// given width, unbounded height, line leading included.
class KTTextMeasurer {
  public:
    virtual ~KTTextMeasurer() = default;
    virtual double heightOfText(const std::string& text, double width) const = 0;
};

// The account's session as the sync button asks it.
class KTUserSession {
  public:
    virtual ~KTUserSession() = default;
    virtual bool isLogin() const = 0;
};

// The settings window opened from the log-in question (one at a time).
class KTSettingsWindowOpener {
  public:
    enum LaunchAction { Registration = 0, Login = 1 };

    virtual ~KTSettingsWindowOpener() = default;
    // Opens it on that screen and makes it key; one opened before is replaced.
    virtual void openSettingsWithLaunchAction(int action) = 0;
    // Closes and drops a settings window opened here; nothing when there is none.
    virtual void closeSettingsWindow() = 0;
};

// Where the screen reads its data; asked afresh each time, since a load may replace the list.
class KTTasksViewDataSource {
  public:
    virtual ~KTTasksViewDataSource() = default;
    virtual KTTasksList* tasksList() = 0;
    virtual KTAppSettings* appSettings() = 0;
};

// The navigation controller as the screen sees it. Tasks are named by id.
class KTTasksViewControllerDelegate {
  public:
    virtual ~KTTasksViewControllerDelegate() = default;
    virtual void taskViewStartPomodoroForTask(const std::string& taskId) = 0;
    // Null reads as logged out.
    virtual KTUserSession* getUserSessionProtocol() = 0;
    virtual void tasksViewControllerNeedSync() = 0;
    virtual void tasksViewControllerTimerButtonDidPressed() = 0;
    virtual void tasksViewControllerFilterButtonDidPressed() = 0;
    virtual void tasksViewControllerShowHideDetails() = 0;
    virtual bool tasksViewControllerIsShowDetails() = 0;
    virtual void tasksViewControllerUpdateDetails() = 0;
    // May ask the user to switch filters off first; the answer may come later.
    virtual void tasksViewControllerShouldReorderTasks(std::function<void(bool)> answer) = 0;
};

// The widgets the logic drives. Rows are those of the logic's last reload.
class KTTasksView {
  public:
    virtual ~KTTasksView() = default;
    // Every row may have changed: read them again, then show selectedRow() as the selection.
    virtual void tasksViewReloadRows() = 0;
    // That row's look (selected, expanded) and height changed.
    virtual void tasksViewRowChanged(std::size_t row) = 0;
    // Show this row as the selection (none: no selection); the logic already holds it.
    virtual void tasksViewSelectRow(std::optional<std::size_t> row) = 0;
    // Open the title editor on that task row: empty for a new task, else with the title selected.
    virtual void tasksViewBeginEditingRow(std::size_t row, bool newTask) = 0;
    // End any title editing now (the editor reports its text back before this returns, if it can).
    virtual void tasksViewEndEditing() = 0;
    virtual void tasksViewScrollToRow(std::size_t row) = 0;
    // A strip of the table, top edge and height in points from the table's top.
    virtual void tasksViewScrollToRect(double top, double height) = 0;
    virtual void tasksViewFocusTable() = 0;
    virtual void tasksViewMakeWindowKey() = 0;
    // The search field shows this text (the logic already holds it).
    virtual void tasksViewSetSearchText(const std::string& text) = 0;
    virtual void tasksViewShowSegment(int state) = 0;
    // The sync control turns or stops.
    virtual void tasksViewSetSyncing(bool syncing) = 0;
    // The filters and details buttons may show another image: read isFilterEnabled() and
    // isDetailsShown().
    virtual void tasksViewButtonsChanged() = 0;
    // An open interval-count editor shows its task afresh.
    virtual void tasksViewReloadCountEditor() = 0;
};
