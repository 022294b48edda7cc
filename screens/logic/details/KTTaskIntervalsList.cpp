/*
 * Presents a task's intervals as rows and carries out edits on them. The task keeps its intervals
 * oldest first, and order_ alone decides whether rows run the same way or in reverse. Nothing is
 * cached: each lookup reads the task again, and edits and deletions turn an id into an interval
 * only when they run. A question's answer goes further and looks the id up once more in the
 * container.
 */
#include "screens/logic/details/KTTaskIntervalsList.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ButtonAlert.h"
#include "platform/foundation/ZKLog.h"
#include "screens/logic/details/DigitText.h"
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodorosContainer.h"
#include "util/ZKDate.h"

#include <algorithm>

namespace {

// The longest duration an editor sets, in minutes: a year.
constexpr std::uint64_t kMaximumMinutes = 366 * 24 * 60;

} // namespace

std::size_t KTTaskIntervalsList::numberOfRows() const {
    return task_ ? task_->pomodoroesCount() : 0;
}

std::size_t KTTaskIntervalsList::intervalIndexForRow(std::size_t row) const {
    const std::size_t count = numberOfRows();
    if (row >= count) return 0;
    // The reversal is its own inverse: with 5 rows, row 1 gives index 3 and index 3 gives row 1.
    return order_ == Order::NewestFirst ? count - 1 - row : row;
}

std::shared_ptr<KTPomodoro> KTTaskIntervalsList::pomodoroForRow(std::size_t row) const {
    if (!task_ || row >= numberOfRows()) return nullptr;
    return task_->pomodoroAtIndex(intervalIndexForRow(row));
}

std::vector<std::shared_ptr<KTPomodoro>> KTTaskIntervalsList::pomodorosInRowOrder() const {
    if (!task_) return {};
    auto records = task_->pomodorosArray(); // oldest first
    if (order_ == Order::NewestFirst) std::reverse(records.begin(), records.end());
    return records;
}

std::string KTTaskIntervalsList::pomodoroIDForRow(std::size_t row) const {
    const auto pomodoro = pomodoroForRow(row);
    return pomodoro ? pomodoro->ID() : std::string();
}

std::optional<std::size_t> KTTaskIntervalsList::rowOfPomodoroWithID(std::string_view id) const {
    // An empty id is what pomodoroIDForRow answers past the end, so it must match no interval.
    if (!task_ || id.empty()) return std::nullopt;
    const auto records = task_->pomodorosArray();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i]->ID() == id) return order_ == Order::NewestFirst ? records.size() - 1 - i : i;
    return std::nullopt;
}

// Goes from id to row and back to the interval; the two reversals cancel out, so the result is the
// same in either order.
std::shared_ptr<KTPomodoro> KTTaskIntervalsList::pomodoroWithID(std::string_view id) const {
    const auto row = rowOfPomodoroWithID(id);
    return row ? pomodoroForRow(*row) : nullptr;
}

std::int32_t KTTaskIntervalsList::commitStartTimeStamp(std::string_view id, double start) {
    const auto pomodoro = pomodoroWithID(id);
    if (!pomodoro) return KTPomodoro::Acceptable;
    // The new start is checked together with the present length, because moving the start moves
    // the whole interval.
    const std::int32_t code = pomodoro->canSetStartTimeStamp(start, pomodoro->commonTimeInterval());
    if (code == KTPomodoro::Acceptable)
        pomodoro->setStartTimeStamp(start);
    else
        KTPomodoro::showAlertWithError(code);
    return code;
}

std::int32_t KTTaskIntervalsList::commitDuration(std::string_view id, double seconds) {
    const auto pomodoro = pomodoroWithID(id);
    if (!pomodoro) return KTPomodoro::Acceptable;
    // Here the start stays and the length is new, so it is the end that moves.
    const std::int32_t code = pomodoro->canSetStartTimeStamp(pomodoro->startTimeStamp(), seconds);
    if (code == KTPomodoro::Acceptable)
        pomodoro->setCommonTimeInterval(seconds);
    else
        KTPomodoro::showAlertWithError(code);
    return code;
}

double KTTaskIntervalsList::durationFromText(std::string_view text) {
    // Text "25" gives 1500 seconds; text without digits gives 0, which is left to commitDuration's
    // check to accept or refuse.
    return double(readDigits(text, kMaximumMinutes).value_or(0)) * 60;
}

std::string KTTaskIntervalsList::addPomodoro() {
    if (!task_) return {};
    const double length = 1500; // the task list gives it the task's own work length
    // The start is set back by the length, which makes the interval end at the present moment.
    auto pomodoro = KTPomodorosContainer::pomodoroWith(length, std::nullopt, ZKDate::date() - length);
    task_->addPomodoro(pomodoro);
    return pomodoro->ID();
}

void KTTaskIntervalsList::deletePomodoroWithQuestion(const std::optional<std::string>& id,
                                                     std::function<void()> deleted) {
    const auto pomodoro = id ? pomodoroWithID(*id) : nullptr;
    // An interval without a parent counts as missing, since the deletion has to go through its
    // container.
    if (!pomodoro || !pomodoro->parent()) {
        if (AlertPort* port = AlertPort::shared()) port->beep();
        return;
    }
    ButtonAlert question;
    question.message = Bundle::main().localizedString("Are you sure you want to delete selected interval?");
    question.cancelButtonTitle = Bundle::main().localizedString("Cancel");
    question.otherButtonTitles = {Bundle::main().localizedString("Delete")};
    std::weak_ptr<KTTask> asked = task_;
    std::weak_ptr<ZKTreeItem> records = pomodoro->parent()->weak_from_this();
    // The answer captures no pointer to this list, so it still works if the list is gone or shows
    // another task by then.
    question.show(
        [asked, records, id = *id, deleted](int) {
            const auto task = asked.lock();
            const auto container = records.lock();
            if (!task || !task->parent() || !container) return;
            // Looked up again by id, because the interval may have been removed while the question
            // was open; `deleted` runs only after a real removal.
            const auto record = container->childWithId(id);
            if (!record || !container->deleteChild(record.get())) return;
            if (deleted) deleted();
        },
        [] {});
}

bool KTTaskIntervalsList::deletePomodoro(const std::optional<std::string>& id) {
    const auto pomodoro = id ? pomodoroWithID(*id) : nullptr;
    if (!pomodoro || !pomodoro->parent()) {
        ZKLog::log("ERROR::Task haven't pomodoros");
        return false;
    }
    // The local pointer keeps the interval alive while its container drops it.
    return pomodoro->parent()->deleteChild(pomodoro.get());
}

std::optional<std::size_t> KTTaskIntervalsList::rowToSelectAfterDeleting(std::size_t row, std::size_t rows) {
    if (rows == 0) return std::nullopt;
    // The same row number now shows the following interval; only past the end does it step back:
    // deleting row 4 of 5 leaves 4 rows and selects row 3.
    return row < rows ? row : rows - 1;
}
