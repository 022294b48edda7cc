/*
 * Stands between the detail editor's rows and the task being edited. Rows read through
 * valueOfParametrWithType and write through updateParameterWithType, both choosing the task
 * property by row key, while tags and new work types have their own entry points. Changes are
 * reported to the delegate, either for one key or for the whole model. The count and work type
 * callbacks may run after the model is gone, so they check alive_ before touching it.
 */
#include "screens/logic/details/HVDatailModel.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "screens/logic/details/HVDatailModelDelegate.h"
#include "screens/logic/details/HVDatailRowKeys.h"
#include "screens/logic/details/KTIntervalCount.h"
#include "tasks/KTWorkTypeEditorPort.h"
#include "settings/KTWorkTypesManager.h"
#include "tasks/KTTask.h"
#include "util/StringHelpers.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Keeps "no value" apart from an empty text, which writeText relies on when it compares old and
// new.
std::optional<std::string> textOf(const Value& value) {
    if (value.isNone()) return std::nullopt;
    return value.text();
}

Value textArray(const std::vector<std::string>& texts) {
    Value::Array array;
    for (const auto& text : texts)
        array.emplace_back(text);
    return Value(std::move(array));
}

// A tag name is one line: line breaks and tabs, typed or pasted, become spaces.
// A tag's name on one line without its marks: every line or page break and tab becomes a space (the
// Unicode ones too, as pasted text brings them), and the "#" a user types before a tag goes.
std::string tagName(const std::string& typed) {
    // In UTF-8 these breaks take two or three bytes, so they are matched as whole sequences; the
    // byte loop below would miss them.
    static constexpr std::string_view kBreaks[] = {"\u0085", "\u2028", "\u2029"};
    std::string name;
    for (std::size_t i = 0; i < typed.size();) {
        const std::string_view rest = std::string_view(typed).substr(i);
        const auto brk = std::find_if(std::begin(kBreaks), std::end(kBreaks),
                                      [&](std::string_view b) { return rest.starts_with(b); });
        if (brk != std::end(kBreaks)) {
            name += ' ';
            i += brk->size();
            continue;
        }
        const char c = typed[i++];
        // Every "#" is dropped, not just a leading one: "#a#b" becomes "ab".
        if (c == '#') continue;
        name += (c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v') ? ' ' : c;
    }
    return StringHelpers::stringByDeletingSpacesFromStartAndFromEnd(name);
}

} // namespace

void HVDatailModel::setTask(std::shared_ptr<KTTask> task) {
    task_ = std::move(task);
    // A filter typed for the previous task must not narrow the tags offered for this one.
    tagsModel_.setFilterString(std::string());
}

bool HVDatailModel::isVisibleParameter(std::string_view key) const {
    // A due date of 0 or below counts as none.
    if (key == kChangeDueDateKey) return task_ && task_->dueDate() > 0;
    return true;
}

bool HVDatailModel::isDueDateFullStyle() const {
    return !task_ || !task_->allDayTask();
}

std::vector<std::string> HVDatailModel::tagsInTask() const {
    if (!task_) return {};
    return task_->cachedVisibleTagsArray();
}

// Answers a pair of arrays, the task's own tags first and then the tags on offer. With own tags
// {a} and a filtered container of {a, b} the result is {{a}, {b}}, so a tag is not offered twice.
Value HVDatailModel::tagsValue() {
    const std::vector<std::string> own = tagsInTask();
    std::vector<std::string> offer;
    const HVTagsContainerProtocol& offered = tagsModel_.filteredTagsContainer();
    for (std::size_t i = 0; i < offered.tagsCount(); ++i) {
        const auto title = offered.tagAtIndex(std::int64_t(i));
        if (title && std::find(own.begin(), own.end(), *title) == own.end()) offer.push_back(*title);
    }
    return Value(Value::Array{textArray(own), textArray(offer)});
}

Value HVDatailModel::valueOfParametrWithType(std::string_view key) {
    // Comes before the check for a task because tags are still offered without one; the task's own
    // list is then empty.
    if (key == kTagsControll) return tagsValue();
    if (!task_) {
        if (key == kTitleRowKey || key == kNoteRowKey) return Value("");
        if (key == kCheckDueDateKey || key == kAllDayTaskKey) return Value(false);
        if (key == kChangeDueDateKey) return Value(Value::Array{Value::date(ZKDate::date()), Value(true)});
        // -1 marks the absence of a task, since a real task reports 0 or more here.
        if (key == kExpectedIntervals || key == kCompletedIntervals) return Value(-1);
        return Value();
    }
    if (key == kTitleRowKey) return Value(task_->title());
    if (key == kNoteRowKey) return task_->note() ? Value(*task_->note()) : Value();
    if (key == kWorkTypeKey) return Value(task_->workTypeID());
    if (key == kCheckDueDateKey) return Value(task_->dueDate() > 0 ? 1 : 0);
    if (key == kChangeDueDateKey)
        return Value(Value::Array{Value::date(task_->dueDate()), Value(isDueDateFullStyle())});
    // A negative stored estimate is shown as 0.
    if (key == kExpectedIntervals) return Value(std::max<std::int64_t>(task_->expectedIntervals(), 0));
    if (key == kCompletedIntervals) return Value(static_cast<std::uint64_t>(task_->pomodoroesCount()));
    if (key == kAllDayTaskKey) return Value(task_->allDayTask());
    return Value();
}

void HVDatailModel::notifyDidUpdate(const std::string& key) {
    if (delegate_) delegate_->didUpdateParameterWithType(key);
}

// Needs a task; updateParameterWithType checks for one first.
void HVDatailModel::writeText(std::string_view key, const Value& value) {
    const bool title = key == kTitleRowKey;
    const std::optional<std::string> old = title ? std::optional<std::string>(task_->title()) : task_->note();
    const std::optional<std::string> text = textOf(value);
    // Unchanged text ends here without a notification. If either side is none the write goes
    // ahead, even when both are.
    if (old && text && *old == *text) return;
    if (title) {
        task_->setTitle(text);
        // Runs after the new title is set, so that a title left empty gets filled before the
        // delegate is told.
        task_->fillTitleIfItIsEmpty();
    } else {
        task_->setNote(text);
    }
    notifyDidUpdate(std::string(key));
}

// The two interval counts answer with the value the task holds after the write, so the field can
// show what was stored. Other keys answer none, as does a call without a task.
Value HVDatailModel::updateParameterWithType(std::string_view key, const Value& value) {
    if (!task_) return Value();
    if (key == kTitleRowKey || key == kNoteRowKey) {
        writeText(key, value);
    } else if (key == kCheckDueDateKey) {
        if (value.toBool())
            task_->setDefaultValuesAfterDueDateEnabling();
        else
            task_->disableDueDate();
        // Switching the due date adds or removes the date row, so the delegate hears of a change
        // to the whole model and not to one key.
        if (delegate_) delegate_->datailModelDidUpdate();
    } else if (key == kChangeDueDateKey) {
        // Accepts a date value or a plain number.
        const double date = value.isDate() ? value.dateValue() : value.toDouble();
        task_->setDueDateWithCompletionBlock(date, [this] { notifyDidUpdate(kChangeDueDateKey); });
    } else if (key == kAllDayTaskKey) {
        task_->setAllDayTaskWithCompletionBlock(value.toBool(), [this] {
            if (delegate_) delegate_->datailModelDidUpdate();
        });
    } else if (key == kExpectedIntervals) {
        // Writing the same estimate again neither touches the task nor notifies.
        if (value.toInt64() != task_->expectedIntervals()) {
            task_->setExpectedIntervals(value.toInt64());
            notifyDidUpdate(kExpectedIntervals);
        }
        return Value(task_->expectedIntervals());
    } else if (key == kCompletedIntervals) {
        // An emptied field (none) keeps every interval.
        if (!value.isNone())
            updatePomodorosWithNewCount(std::uint64_t(std::max<std::int64_t>(value.toInt64(), 0)));
        return Value(static_cast<std::uint64_t>(task_->pomodoroesCount()));
    } else if (key == kWorkTypeKey) {
        task_->setWorkTypeID(textOf(value).value_or(""));
    }
    return Value();
}

// The token is checked before the callback uses this model, which may be destroyed by the time the
// count has been applied.
void HVDatailModel::updatePomodorosWithNewCount(std::uint64_t count) {
    std::weak_ptr<char> alive = alive_;
    KTIntervalCount::apply(task_, count, [this, alive] {
        if (alive.lock()) notifyDidUpdate(kCompletedIntervals);
    });
}

// The work type is added to the manager before its editor opens, so a cancelled edit has to delete
// it again. The callback holds the manager, the task and this model weakly, and each part of its
// work is done only if its object still exists.
void HVDatailModel::createWorkType(KTWorkTypesManager& manager, KTWorkTypeEditorPort& editor) {
    auto workType = manager.addNewWorkType();
    if (!workType) return;
    std::weak_ptr<char> alive = alive_;
    // The choice goes to the task shown when the editor was opened, even if setTask has switched
    // to another since.
    std::weak_ptr<KTTask> asked = task_;
    std::weak_ptr<ZKTreeItem> types = manager.weak_from_this();
    editor.openWorkType(workType, [this, alive, asked, types, workType](bool saved) {
        const auto manager = types.lock();
        if (!saved) {
            if (manager) manager->deleteChild(workType.get());
            return;
        }
        const auto task = asked.lock();
        // A work type without a parent is no longer in the tree, so its id is not given to the
        // task.
        if (task && workType->parent()) task->setWorkTypeID(workType->ID());
        // The token comes first because reading delegate_ already needs a living model.
        if (alive.lock() && delegate_) delegate_->datailModelDidUpdate();
    });
}

// Changes only which tags are offered; the task itself stays as it is.
void HVDatailModel::tagsControlDidChangeTag(const std::string& text) {
    tagsModel_.setFilterString(text);
    notifyDidUpdate(kTagsControll);
}

void HVDatailModel::tagsControlAddTag(const std::string& name) {
    if (!task_) return;
    const std::string trimmed = tagName(name);
    // Checked after cleaning, so a name such as "#" or a lone tab also brings the alert.
    if (trimmed.empty()) {
        showAlert(Bundle::main().localizedString("Tag name can't be empty."));
        return;
    }
    // Announced before the task changes, while the delegate can still see the old tags.
    if (delegate_) delegate_->willUpdateParamentWithType(kTagsControll);
    task_->addTag(trimmed);
    // The cache is dropped before the notification, so a delegate that reads the tags in response
    // gets a fresh offer.
    tagsModel_.clearCache();
    notifyDidUpdate(kTagsControll);
}

// Keeps the same order as adding: announce, change, clear the cache, notify. The name is used as
// given, without the cleaning applied to typed names.
void HVDatailModel::tagsControlRemoveTag(const std::string& name) {
    if (!task_) return;
    if (delegate_) delegate_->willUpdateParamentWithType(kTagsControll);
    task_->removeTagByName(name);
    tagsModel_.clearCache();
    notifyDidUpdate(kTagsControll);
}
