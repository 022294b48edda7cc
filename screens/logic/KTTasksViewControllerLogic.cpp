/*
 * Runs a task table with two segments, tasks to do and tasks done, and handles its selection,
 * title editing, search, deletion, pasting and sync button. Data flows from the data source's list
 * through reloadTable into rows_, and the view is then told to redraw. Row numbers shift on a
 * reload, so update remembers the selected task by its id and finds it again afterwards.
 * selectedRow_ is the selection, while currentSelectedRow_ is the row drawn at expanded height and
 * can be cleared on its own. Reloads that arrive during title editing are put off until it ends.
 * Scheduled blocks check alive_ before they use this object.
 */
#include "screens/logic/KTTasksViewControllerLogic.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Workspace.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::string localized(const std::string& key) {
    return Bundle::main().localizedString(key);
}

// Characters as the user counts them: code points of the UTF-8 text.
std::size_t characterCount(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are not counted: "é" is stored as C3 A9, where
    // A9 masked with C0 gives 80 and is skipped, so the count is 1.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Line breaks are kept, and text made only of blanks gives an empty string. For "  ab " the first
// kept index is 2 and the last is 3, so two characters are copied.
std::string trimmedOfSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The padding is added before rounding down: a text height of 34.6 gives 49, unless the minimum is
// larger.
double measuredRowHeight(double textHeight, double minimum) {
    return std::max(minimum, std::floor(textHeight + 15));
}

} // namespace

KTTasksViewControllerLogic::KTTasksViewControllerLogic(KTTasksView& view, const KTTextMeasurer& measurer,
                                                       KTSettingsWindowOpener& settingsOpener)
    : view_(view), measurer_(measurer), settingsOpener_(settingsOpener) {
    // The block captures this without checking alive_, so it relies on the destructor removing the
    // observer.
    searchResultObserver_ =
        NotificationCenter::defaultCenter().addObserver(KTTasksContainer::didUpdateSearchResultNotification,
                                                        nullptr, [this](const Notification&) { update(); });
}

KTTasksViewControllerLogic::~KTTasksViewControllerLogic() {
    NotificationCenter::defaultCenter().removeObserver(searchResultObserver_);
    pendingSearch_.cancel();
    pendingReselect_.cancel();
}

void KTTasksViewControllerLogic::setDataSource(KTTasksViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // Clearing the data source does not rebuild the table; the rows built last stay until the next
    // reload.
    if (dataSource_) update();
}

KTTasksList* KTTasksViewControllerLogic::tasksList() const {
    return dataSource_ ? dataSource_->tasksList() : nullptr;
}

KTAppSettings* KTTasksViewControllerLogic::appSettings() const {
    return dataSource_ ? dataSource_->appSettings() : nullptr;
}

std::shared_ptr<KTTask> KTTasksViewControllerLogic::taskByID(const std::string& taskId) const {
    KTTasksList* list = tasksList();
    return list ? list->taskByID(taskId) : nullptr;
}

// ---- Rows -----------------------------------------------------------------------------------------

KTTaskRowContent KTTasksViewControllerLogic::content(std::size_t row) const {
    // A row past the end throws std::out_of_range, while a header row, which has no task, gives
    // empty content. A task with 3 completed intervals out of 5 expected shows "3/5", and one with
    // no expectation shows just "3".
    const KTTasksRow& shown = rows_.at(row);
    if (!shown.task) return {};
    const KTTask& task = *shown.task;
    const auto completed = std::to_string(task.completedPomodorosCount());
    return {task.localizedTitle(),
            task.expectedIntervals() < 1 ? completed
                                         : completed + "/" + std::to_string(task.expectedIntervals()),
            task.isCompleted(), task.isDefaultTask()};
}

// The kind is tested along with the id because header rows carry an empty id, which an empty
// argument would otherwise match.
std::optional<std::size_t> KTTasksViewControllerLogic::rowOfTask(const std::string& taskId) const {
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].kind == KTTasksRow::Kind::Task && rows_[row].taskId == taskId) return row;
    return std::nullopt;
}

std::optional<std::string> KTTasksViewControllerLogic::selectedTaskId() const {
    if (!selectedRow_) return std::nullopt;
    // The index is used without a range check. This holds because reloadTable drops a selection
    // that no longer points at a task row.
    return rows_[*selectedRow_].taskId;
}

bool KTTasksViewControllerLogic::canSelectRow(std::size_t row) const {
    return row < rows_.size() && rows_[row].kind == KTTasksRow::Kind::Task;
}

bool KTTasksViewControllerLogic::isDefaultTaskRow(std::size_t row) const {
    return row < rows_.size() && rows_[row].task && rows_[row].task->isDefaultTask();
}

double KTTasksViewControllerLogic::rowHeight(std::size_t row) const {
    if (row < rows_.size() && rows_[row].kind != KTTasksRow::Kind::Task) return headerRowHeight;
    // An empty currentSelectedRow_ compares unequal to any number, so with no expanded row each
    // task row gets the plain height, as does an index past the end.
    return row == currentSelectedRow_ && row < rows_.size() ? expandedRowHeight() : taskRowHeight;
}

double KTTasksViewControllerLogic::expandedRowHeight() const {
    // The measured height is kept until the expanded row, its text or the table changes, and code
    // that changes one of these must reset expandedHeight_. A task row must be expanded when this
    // is called, since both the index and the task are dereferenced unchecked.
    if (!expandedHeight_) {
        const KTTasksRow& shown = rows_[*currentSelectedRow_];
        // While this task's title is being typed, the unsaved text is measured, so the row grows
        // with the editor and not with the stored title.
        const bool edited = editingText_ && editingTaskId_ == shown.taskId;
        const std::string text = edited ? *editingText_ : shown.task->localizedTitle();
        expandedHeight_ = measuredRowHeight(measurer_.heightOfText(text, measureWidth), taskRowHeight);
    }
    return *expandedHeight_;
}

double KTTasksViewControllerLogic::rowBottom(std::size_t row) const {
    double bottom = 0;
    for (std::size_t index = 0; index <= row; ++index)
        bottom += rowHeight(index);
    return bottom;
}

void KTTasksViewControllerLogic::reloadTable() {
    rows_.clear();
    expandedHeight_.reset();
    if (KTTasksList* list = tasksList()) {
        using Kind = KTTasksRow::Kind;
        KTTasksContainer& container = *list->tasksContainer();
        auto addTasks = [this](const KTTasksContainer::TasksArray& tasks) {
            for (const auto& task : tasks)
                rows_.push_back({Kind::Task, task, task->ID(), 0});
        };
        // The to-do segment is a flat list without headers. The other segment puts a header before
        // the tasks of each section, so row numbers there do not match task positions.
        if (state_ == ToDo) {
            addTasks(container.filteredActiveTasksArray());
        } else {
            for (const auto& section : container.completedTasksSectionsArray()) {
                const auto& day = section.timeInterval;
                // The header's time is the middle of the section's interval, for example 2000 for
                // 1000 to 3000, which lies inside the day and not on its edge. A section without
                // an interval gets the other kind of header and time 0.
                rows_.push_back(day ? KTTasksRow{Kind::DayHeader,
                                                 nullptr,
                                                 {},
                                                 (day->startTimeStamp() + day->endTimeStamp()) / 2}
                                    : KTTasksRow{Kind::OtherHeader, nullptr, {}, 0});
                addTasks(section.tasks);
            }
        }
    }
    // Both indexes are checked before the view reloads, because the view may ask for heights
    // straight away. The check only asks whether a task is at that position, not whether it is the
    // same one; callers that care look the task up by id. previousSelectedRow_ is not checked here
    // but where it is used.
    if (selectedRow_ && !canSelectRow(*selectedRow_)) selectedRow_.reset();
    if (currentSelectedRow_ && !canSelectRow(*currentSelectedRow_)) currentSelectedRow_.reset();
    view_.tasksViewReloadRows();
}

// ---- Screen state ---------------------------------------------------------------------------------

bool KTTasksViewControllerLogic::isFilterEnabled() const {
    KTTasksList* list = tasksList();
    if (!list || !list->tasksContainer()->filterObject()) return false;
    return list->tasksContainer()->filterObject()->isFilterEnabled();
}

bool KTTasksViewControllerLogic::isDetailsShown() const {
    return delegate_ && delegate_->tasksViewControllerIsShowDetails();
}

std::string KTTasksViewControllerLogic::titleForDoneButton() const {
    return state_ == Done ? "Undone" : "Done";
}

std::string KTTasksViewControllerLogic::titleForTaskWithID(const std::string& taskId) const {
    auto task = taskByID(taskId);
    return task ? task->title() : std::string();
}

// ---- Life cycle -----------------------------------------------------------------------------------

bool KTTasksViewControllerLogic::deferReloadWhileEditing() {
    // This also records that a reload was missed, which taskCellChangeEditingMode reads when
    // editing ends. A caller that gets true must stop without touching the rows.
    if (isEditing()) reloadSkipped_ = true;
    return isEditing();
}

void KTTasksViewControllerLogic::update() {
    if (deferReloadWhileEditing()) return;
    // The id is taken before the reload, since afterwards the same index may belong to another
    // task.
    const auto taskId = selectedTaskId();
    reloadTable();
    if (taskId)
        if (auto found = rowOfTask(*taskId)) select(found);
    view_.tasksViewReloadCountEditor();
    view_.tasksViewButtonsChanged();
    if (delegate_) delegate_->tasksViewControllerUpdateDetails();
}

void KTTasksViewControllerLogic::viewDidAppear() {
    view_.tasksViewButtonsChanged();
    view_.tasksViewFocusTable();
}

void KTTasksViewControllerLogic::viewWillDisappear() {
    // setState clears the search as well, but it returns at once when the to-do segment is already
    // shown, so the search is cleared here on its own.
    clearSearch();
    setState(ToDo);
}

void KTTasksViewControllerLogic::setAnimateLoader(bool animate) {
    if (animate == animateLoader_) return;
    animateLoader_ = animate;
    view_.tasksViewSetSyncing(animate);
}

void KTTasksViewControllerLogic::setState(int state) {
    if (state == state_) return;
    state_ = state;
    view_.tasksViewShowSegment(state);
    // The search text and the expanded row belong to the segment being left, so both are dropped
    // before the rows are rebuilt. Expanding the same index in the new rows would enlarge an
    // unrelated task.
    clearSearch();
    breakAdjustParametrs();
    reloadTable();
    view_.tasksViewFocusTable();
}

// Forgets which row is expanded and its height, but leaves selectedRow_ alone.
void KTTasksViewControllerLogic::breakAdjustParametrs() {
    currentSelectedRow_.reset();
    previousSelectedRow_.reset();
    expandedHeight_.reset();
}

bool KTTasksViewControllerLogic::endEditing() {
    if (isEditing()) view_.tasksViewEndEditing();
    // The state is read again after the view was asked, because the editor may stay open. The
    // callers here give up their action when the result is false.
    return !isEditing();
}

// ---- Selection ------------------------------------------------------------------------------------

void KTTasksViewControllerLogic::selectRow(std::optional<std::size_t> row) {
    // No row at all is accepted and clears the selection; a header or an index past the end is
    // ignored and the old selection stays.
    if (row && !canSelectRow(*row)) return;
    select(row);
}

void KTTasksViewControllerLogic::select(std::optional<std::size_t> row) {
    // Selecting the same row again does nothing, so a view that reports the selection back through
    // selectRow starts no loop. To have the row announced anew, callers first select nothing. The
    // row is not checked here and must come from rowOfTask or have passed canSelectRow.
    if (row == selectedRow_) return;
    selectedRow_ = row;
    view_.tasksViewSelectRow(row);
    selectionDidChange();
}

void KTTasksViewControllerLogic::selectionDidChange() {
    currentSelectedRow_ = selectedRow_;
    expandedHeight_.reset();
    // The row that was expanded has to shrink and the new one to grow, so the view is told about
    // both, or once if they are the same. The old index may lie past the end after a reload, hence
    // the range check.
    if (previousSelectedRow_ && *previousSelectedRow_ < rows_.size() &&
        previousSelectedRow_ != currentSelectedRow_)
        view_.tasksViewRowChanged(*previousSelectedRow_);
    if (currentSelectedRow_) view_.tasksViewRowChanged(*currentSelectedRow_);
    previousSelectedRow_ = currentSelectedRow_;
    if (delegate_) delegate_->tasksViewControllerUpdateDetails();
}

void KTTasksViewControllerLogic::selectTaskNearRow(std::size_t row) {
    if (!rows_.empty()) {
        // The index is limited to the last row and then moves up past headers. With a header at 0,
        // tasks at 1 and 2 and a header at 3, asking for 3 or 5 selects row 2. If only headers lie
        // above, the selection is not changed.
        std::size_t near = std::min(row, rows_.size() - 1);
        while (near > 0 && !canSelectRow(near))
            --near;
        if (canSelectRow(near)) select(near);
    }
    view_.tasksViewFocusTable();
}

void KTTasksViewControllerLogic::selectTaskWithID(const std::string& taskId) {
    // endEditing is tested last, so an open editor is not closed for a request that would be
    // refused anyway.
    if (taskId.empty() || state_ != ToDo || !endEditing()) return;
    const auto row = rowOfTask(taskId);
    // Clearing first makes the later select take effect even if the row was already selected. A
    // task that is not in the rows leaves nothing selected.
    select(std::nullopt);
    if (!row) return;
    view_.tasksViewScrollToRow(*row);
    select(row);
}

void KTTasksViewControllerLogic::columnDidResize() {
    const auto taskId = selectedTaskId();
    if (!taskId) return;
    // Each resize step replaces the waiting reload, so dragging a column rebuilds the table once,
    // 0.05 seconds after the last step.
    pendingReselect_.cancel();
    std::weak_ptr<char> alive = alive_;
    pendingReselect_ = Scheduler::main().postDelayed(0.05, [this, alive, taskId] {
        if (!alive.lock() || deferReloadWhileEditing()) return;
        reloadTable();
        if (auto row = rowOfTask(*taskId)) select(row);
    });
}

void KTTasksViewControllerLogic::segmentSelected(int index) {
    if (!canChangeSegment()) return;
    // The selection is cleared first because its index would point into the other segment's rows
    // after the switch.
    select(std::nullopt);
    setState(index == Done ? Done : ToDo);
}

// ---- Editing --------------------------------------------------------------------------------------

void KTTasksViewControllerLogic::doubleClickRow(std::size_t row) {
    if (state_ != ToDo || !canSelectRow(row)) return;
    view_.tasksViewScrollToRow(row);
    // The default task is scrolled into view but its title cannot be edited this way.
    if (!rows_[row].task->isDefaultTask()) view_.tasksViewBeginEditingRow(row, false);
}

void KTTasksViewControllerLogic::taskCellChangeEditingMode(const std::string& taskId, bool editing) {
    // The typed text is dropped both on starting and on ending, so a new editor does not begin
    // with the height of an earlier one.
    editingText_.reset();
    if (editing) {
        editingTaskId_ = taskId;
        return;
    }
    editingTaskId_.reset();
    // The flag is read and cleared in one step, so several reloads missed during one edit lead to
    // a single update.
    if (std::exchange(reloadSkipped_, false)) {
        // Made up for on the next turn, once the editor has closed.
        std::weak_ptr<char> alive = alive_;
        Scheduler::main().post([this, alive] {
            if (alive.lock()) update();
        });
    }
}

void KTTasksViewControllerLogic::taskCellChangedTitle(const std::string& text, double fieldWidth,
                                                      double visibleHeight) {
    const auto row = currentSelectedRow_;
    // The old height must be read before editingText_ changes, because rowHeight would otherwise
    // already measure the new text and no difference would be found.
    const double shownHeight = row ? rowHeight(*row) : taskRowHeight;
    editingText_ = text;
    expandedHeight_.reset();
    const double height = measuredRowHeight(measurer_.heightOfText(text, fieldWidth - 7), taskRowHeight);
    if (height == shownHeight || !row) return;
    view_.tasksViewRowChanged(*row);
    const double bottom = rowBottom(*row);
    // If the row ends above the visible height, the whole row is scrolled to. Otherwise only its
    // last 30 points are: with a bottom of 400 and a visible height of 300, the strip from 370 to
    // 400 is shown, which keeps the end of a long title in sight.
    if (visibleHeight > bottom)
        view_.tasksViewScrollToRow(*row);
    else
        view_.tasksViewScrollToRect(bottom - 30, 30);
}

std::string KTTasksViewControllerLogic::taskCellDidEndEditing(const std::string& cellTaskId,
                                                              const std::string& text) {
    // A copy: the caller may hand over editingTaskId(), which ending the editing clears.
    const std::string taskId = cellTaskId;
    taskCellChangeEditingMode(taskId, false);
    auto task = taskByID(taskId);
    if (task) {
        const std::string title = trimmedOfSpacesAndTabs(text);
        // Blank text brings back the default title. The title is then read from the task for the
        // return value, so the cell gets what was stored and not what was typed; if the task is
        // gone, it gets an empty string.
        task->setTitle(title.empty() ? task->defaultTitle() : title);
        if (delegate_) delegate_->tasksViewControllerUpdateDetails();
    }
    if (currentSelectedRow_) {
        // The height was measured from the typed text and has to be measured again from the stored
        // title.
        expandedHeight_.reset();
        view_.tasksViewRowChanged(*currentSelectedRow_);
    }
    std::weak_ptr<char> alive = alive_;
    Scheduler::main().post([this, alive] {
        if (alive.lock()) view_.tasksViewFocusTable();
    });
    return titleForTaskWithID(taskId);
}

// ---- Adding, done, start --------------------------------------------------------------------------

void KTTasksViewControllerLogic::addButtonDidPressed() {
    KTTasksList* list = tasksList();
    if (!list || !endEditing()) return;
    view_.tasksViewMakeWindowKey();
    // The search is cleared and the to-do segment shown before the task is made, so that its row
    // is not hidden by either. If no task is made, only these changes remain.
    clearSearch();
    setState(ToDo);
    std::weak_ptr<char> alive = alive_;
    list->addTaskWithCheckAndCompletion([this, alive](std::shared_ptr<KTTask> task) {
        if (!task || !alive.lock()) return;
        update();
        select(std::nullopt);
        // The row of the task made, wherever the list put it.
        const auto row = rowOfTask(task->ID());
        if (!row) return;
        select(row);
        view_.tasksViewScrollToRow(*row);
        view_.tasksViewBeginEditingRow(*row, true);
    });
}

void KTTasksViewControllerLogic::taskCellDoneAction(const std::string& taskId) {
    if (!endEditing()) return;
    auto task = taskByID(taskId);
    if (!task) return;
    if (task->isCompleted())
        task->setCompletionState(0);
    else
        tasksList()->completeTaskAndUpdateSelected(task);
    breakAdjustParametrs();
    update();
}

bool KTTasksViewControllerLogic::checkUncheckSelectedTask() {
    if (!selectedRow_) return false;
    // The index is kept because the task may leave this segment; the nearest task to that place is
    // selected afterwards.
    const std::size_t row = *selectedRow_;
    if (rows_[row].task->isDefaultTask()) return false;
    taskCellDoneAction(rows_[row].taskId);
    selectTaskNearRow(row);
    return true;
}

bool KTTasksViewControllerLogic::spacePressedForRow(std::size_t) {
    if (!selectedRow_) return false;
    // The result is ignored: the answer is true whenever something is selected, even for the
    // default task, which is left unchanged. The row passed in is not used.
    checkUncheckSelectedTask();
    return true;
}

void KTTasksViewControllerLogic::taskCellStartAction(const std::string& taskId) {
    if (!endEditing() || !taskByID(taskId)) return;
    if (delegate_) delegate_->taskViewStartPomodoroForTask(taskId);
}

// ---- Deleting and pasting -------------------------------------------------------------------------

void KTTasksViewControllerLogic::deleteButtonPressed() {
    if (!selectedRow_) {
        // With nothing selected the user hears a beep, whereas the default task is refused
        // silently.
        if (AlertPort* port = AlertPort::shared()) port->beep();
        return;
    }
    if (rows_[*selectedRow_].task->isDefaultTask()) return;
    deleteTaskWithIndex(*selectedRow_);
}

void KTTasksViewControllerLogic::taskCellDeleteAction(const std::string& taskId) {
    const auto row = rowOfTask(taskId);
    if (row && !rows_[*row].task->isDefaultTask()) deleteTaskWithIndex(*row);
}

void KTTasksViewControllerLogic::deleteTaskWithIndex(std::size_t row) {
    AlertPort* port = AlertPort::shared();
    // Without a port to ask the question nothing is deleted.
    if (!port || !canSelectRow(row)) return;
    // The task the user saw; rows may move under the question.
    const std::string taskId = rows_[row].taskId;
    AlertPort::Alert alert;
    alert.message = localized("Are you sure you want delete selected task?");
    alert.informativeText =
        localized("All completed intervals for this task will not be deleted, they will be "
                  "moved to task \"Other\"");
    alert.buttons = {localized("Delete"), localized("Cancel")};
    alert.style = AlertPort::Style::Warning;
    std::weak_ptr<char> alive = alive_;
    port->show(alert, [this, alive, taskId, row](int button) {
        if (!alive.lock()) return;
        // The task is looked up again because it may have been removed while the question was
        // open. Button 0 is "Delete", following the order of alert.buttons; another answer only
        // returns the focus to the table.
        auto task = taskByID(taskId);
        if (button != 0 || !task) return view_.tasksViewFocusTable();
        const std::size_t shownRow = rowOfTask(taskId).value_or(row);
        // The expanded row is forgotten before the removal, since another task may move into its
        // place. If the task is not in the rows shown now, the row from the time of the question
        // is used to pick a neighbour.
        if (shownRow == currentSelectedRow_) currentSelectedRow_.reset();
        tasksList()->removeTaskAndUpdateSelected(task);
        update();
        selectTaskNearRow(shownRow);
    });
}

void KTTasksViewControllerLogic::pasteFromBuffer() {
    KTTasksList* list = tasksList();
    if (!list || state_ != ToDo) return;
    if (!selectedRow_)
        list->paste();
    else
        taskCellPasteAction(selectedTaskId());
    update();
}

void KTTasksViewControllerLogic::taskCellPasteAction(const std::optional<std::string>& taskId) {
    KTTasksList* list = tasksList();
    if (!list) return;
    std::shared_ptr<KTTask> anchor = taskId ? list->taskByID(*taskId) : nullptr;
    // No id means pasting without an anchor. An id whose task no longer exists stops the paste, so
    // the tasks do not land in some other place.
    if (taskId && !anchor) return;
    std::weak_ptr<char> alive = alive_;
    list->pasteTasksAfterTaskCompletion(anchor, [this, alive](bool pasted) {
        if (pasted && alive.lock()) update();
    });
}

// ---- Search ---------------------------------------------------------------------------------------

void KTTasksViewControllerLogic::searchTextChanged(const std::string& text) {
    searchText_ = text;
    if (characterCount(text) > maxSearchLength) {
        // Text over the limit is discarded whole, not cut. The code then carries on and schedules
        // a search for the empty text, so the list matches the emptied field.
        searchText_.clear();
        view_.tasksViewSetSearchText(searchText_);
        showAlert(localized("Search string is too long."));
    }
    // Each change restarts the delay, so only the text left after a pause in typing is searched
    // for.
    pendingSearch_.cancel();
    std::weak_ptr<char> alive = alive_;
    pendingSearch_ = Scheduler::main().postDelayed(searchDelay, [this, alive] {
        if (alive.lock()) runSearch();
    });
}

void KTTasksViewControllerLogic::runSearch() {
    KTTasksList* list = tasksList();
    if (!list) return;
    list->tasksContainer()->setFilteredStringCompletion(searchText_, [this](bool) {
        // Filtering changes which task stands at each index, so the expanded row is dropped before
        // the rows are rebuilt.
        breakAdjustParametrs();
        update();
    });
}

void KTTasksViewControllerLogic::clearSearch() {
    // A waiting search is cancelled first, or it would run once more after the text was cleared.
    pendingSearch_.cancel();
    searchText_.clear();
    view_.tasksViewSetSearchText(searchText_);
    if (KTTasksList* list = tasksList()) list->setFilteredString("");
}

// ---- Sync, details, navigation --------------------------------------------------------------------

void KTTasksViewControllerLogic::syncButtonDidPressed() {
    KTUserSession* session = delegate_ ? delegate_->getUserSessionProtocol() : nullptr;
    // A session can only come from the delegate, so delegate_ is not null in this branch. Someone
    // logged in but offline leaves at the reachability check; without a login or a session the
    // user is offered the login question instead.
    if (session && session->isLogin()) {
        if (!checkReachabilityWithMessage(true)) return;
        delegate_->tasksViewControllerNeedSync();
        view_.tasksViewFocusTable();
        return;
    }
    AlertPort* port = AlertPort::shared();
    if (!port) return;
    AlertPort::Alert alert;
    alert.message = localized("Please log in first to enable the sync feature");
    alert.buttons = {localized("Login"), localized("Sign Up"), localized("Cancel")};
    alert.style = AlertPort::Style::Warning;
    std::weak_ptr<char> alive = alive_;
    port->show(alert, [this, alive](int button) {
        if (!alive.lock()) return;
        // The numbers follow the order of alert.buttons: 0 is "Login" and 1 is "Sign Up".
        // Cancelling opens nothing and only puts the focus back on the table.
        if (button == 0) settingsOpener_.openSettingsWithLaunchAction(KTSettingsWindowOpener::Login);
        if (button == 1) settingsOpener_.openSettingsWithLaunchAction(KTSettingsWindowOpener::Registration);
        view_.tasksViewFocusTable();
    });
}

void KTTasksViewControllerLogic::showHideDetailsButtonDidPress() {
    if (delegate_) delegate_->tasksViewControllerShowHideDetails();
    std::weak_ptr<char> alive = alive_;
    Scheduler::main().postDelayed(0.4, [this, alive] {
        if (alive.lock()) view_.tasksViewButtonsChanged();
    });
}

bool KTTasksViewControllerLogic::prepareToLeave() {
    // If the editor stays open nothing else is touched, and the callers stay on this screen.
    if (!endEditing()) return false;
    settingsOpener_.closeSettingsWindow();
    // The sync's end may come while the list is out of the stack, where it is not told: the next
    // sync must find the control stopped.
    animateLoader_ = false;
    // The view is told directly, because setAnimateLoader would skip the call if the flag were
    // already false.
    view_.tasksViewSetSyncing(false);
    return true;
}

void KTTasksViewControllerLogic::timerButtonDidPressed() {
    if (!prepareToLeave()) return;
    if (delegate_) delegate_->tasksViewControllerTimerButtonDidPressed();
}

void KTTasksViewControllerLogic::showFilters() {
    if (!prepareToLeave()) return;
    // The selection is cleared only once leaving is certain, and before the delegate moves on to
    // the filters.
    select(std::nullopt);
    if (delegate_) delegate_->tasksViewControllerFilterButtonDidPressed();
}
