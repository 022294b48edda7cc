/*
 * Puts new, pasted and moved tasks into the container. Pasting passes a check first: if the filter
 * stands in the way of a new task, the user is asked to switch the filters off, and the answer
 * comes through a callback, at once or later. The methods that make a task build it, fill it in
 * and only then add it as a child. The list can change while the alert is open, so the callbacks
 * hold weak references and look the container up again.
 */
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Pasteboard.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/KTTasksContainer.h"
#include "util/PasteboardText.h"

#include <algorithm>

namespace {
// Type of pasted tasks: important and urgent, not in the inbox.
constexpr std::int64_t kPastedTaskType = 0;
} // namespace

// ---- The add check ----------------------------------------------------------------------------------

std::vector<std::string> KTTasksContainer::selectedTagsStringsArray() const {
    // Starts from the titles of the linked tags and takes out those named in the filter, so the
    // filter's tags count as excluded. With Home and Work linked and Work in the filter, the
    // result is Home.
    std::vector<std::string> titles;
    if (!tagsContainer_) return titles;
    const std::unordered_set<std::string> linked = tagsContainer_->idsOfLinkedTags();
    for (const auto& tag : tagsContainer_->fastEnumerator())
        if (linked.count(tag->ID())) titles.push_back(tag->title());
    if (!filterObject_) return titles;
    for (std::size_t i = 0; i < filterObject_->tagsCount(); ++i) {
        const auto excluded = filterObject_->tagAtIndex(std::int64_t(i));
        if (!excluded) continue;
        if (auto found = std::find(titles.begin(), titles.end(), *excluded); found != titles.end())
            titles.erase(found);
    }
    return titles;
}

// A due date filter blocks adding. Otherwise an untagged task may be added unless the filter
// excludes the no-tags entry too. Then exactly one selected tag must remain, because addTagNewTask
// gives that one to the task: with none there is nothing to give, with two no clear choice.
bool KTTasksContainer::canAddTask() const {
    if (!filterObject_) return true;
    if (filterObject_->dueDateFiltrationOption() != HVFilterObject::DueOff) return false;
    if (!filterObject_->containsTag(HVNoTagsTag::noTagsTitle())) return true;
    return selectedTagsStringsArray().size() == 1;
}

// The completion must not be empty, as it is called without a test. It runs before this method
// returns if adding is allowed or there is no alert port, and otherwise when the alert is
// answered, so callers must cope with both.
void KTTasksContainer::checkAbilityToAddTaskWithCompletion(std::function<void(bool)> completion) {
    if (canAddTask()) {
        completion(true);
        return;
    }
    AlertPort* port = AlertPort::shared();
    if (!port) {
        completion(false);
        return;
    }
    const Bundle& bundle = Bundle::main();
    AlertPort::Alert alert;
    alert.message = bundle.localizedString(addCheckMessage);
    alert.buttons = {bundle.localizedString("Disable Filters"), bundle.localizedString("Cancel")};
    alert.style = AlertPort::Style::Warning;
    // Timers and sync run on while the user decides: act on the container as it is then.
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    port->show(alert, [weakSelf, completion = std::move(completion)](int button) {
        auto self = std::static_pointer_cast<KTTasksContainer>(weakSelf.lock());
        // Button 0 is Disable Filters. Any other answer, or a container that is gone by now,
        // counts as a refusal.
        if (!self || button != 0) {
            completion(false);
            return;
        }
        self->resetFilters();
        completion(true);
    });
}

void KTTasksContainer::addTagNewTask(KTTask& task) {
    // Applies only in the case where canAddTask asks for a single selected tag; in other cases the
    // new task starts without one.
    if (!filterObject_ || !filterObject_->containsTag(HVNoTagsTag::noTagsTitle())) return;
    if (const auto titles = selectedTagsStringsArray(); titles.size() == 1) task.addTag(titles.front());
}

// ---- Making tasks -----------------------------------------------------------------------------------

std::shared_ptr<KTTask> KTTasksContainer::newTask() {
    auto task = KTTask::inboxTask();
    task->setNeedsReloading(false);
    // Until it is added, the task asks this container for its tags.
    task->setDataSource(this);
    task->setIsSyncingWithPomodoro(true);
    addTagNewTask(*task);
    return task;
}

void KTTasksContainer::addNewTask(const std::shared_ptr<KTTask>& task, std::size_t position) {
    addChild(task, position);
    // The parent answers from here on; the task keeps no pointer that could outlive it.
    task->setDataSource(nullptr);
}

std::shared_ptr<KTTask> KTTasksContainer::ownTask(const KTTask& task) const {
    // Turns a plain reference into the shared pointer held by the tree, which callers need to keep
    // a weak reference for later. The result is null if the task is not found here.
    const std::size_t position = totalPositionOf(&task);
    return position == ZKNotFound ? nullptr : std::dynamic_pointer_cast<KTTask>(totalChildAtIndex(position));
}

std::shared_ptr<KTTask>
KTTasksContainer::addTaskWithComfigurationBlock(const std::function<void(KTTask&)>& configure,
                                                const KTTask* afterTask) {
    // Without a usable anchor the new task goes to the top, at position 0.
    const bool anchored = afterTask && indexOfChild(afterTask) != ZKNotFound;
    const std::size_t position = anchored ? totalPositionOf(afterTask) + 1 : 0;
    auto task = newTask();
    // Runs before the task is added, so the task enters the list with its values already set.
    if (configure) configure(*task);
    addNewTask(task, position);
    return task;
}

std::string KTTasksContainer::defaultTitleForAdding() const {
    return Bundle::main().localizedString("New Task");
}

std::shared_ptr<KTTask> KTTasksContainer::addTaskAtIndexTypeTitle(std::size_t position, std::int64_t type,
                                                                  const std::string& title) {
    auto task = newTask();
    task->setTitle(title);
    task->setType(type);
    addNewTask(task, position);
    return task;
}

// ---- Pasting ------------------------------------------------------------------------------------------

void KTTasksContainer::paste() {
    pasteTasksAfterTaskWithIndexCompletion(0, nullptr);
}

void KTTasksContainer::pasteTasksAfterTaskCompletion(const std::shared_ptr<KTTask>& task,
                                                     std::function<void(bool)> completion) {
    std::weak_ptr<KTTask> anchor = task;
    pasteAfterCheck(
        [anchor](const KTTasksContainer& self) {
            auto task = anchor.lock();
            if (!task || self.indexOfChild(task.get()) == ZKNotFound) return std::size_t(0);
            // With 5 children, an anchor at 3 gives 4, and an anchor at 4, the last one, also
            // gives 4.
            const std::size_t position = self.totalPositionOf(task.get());
            // After the last child (normally the default task) the pasted tasks go above it.
            return position + 2 > self.totalChildsCount() ? position : position + 1;
        },
        std::move(completion));
}

void KTTasksContainer::pasteTasksAfterTaskWithIndexCompletion(std::size_t position,
                                                              std::function<void(bool)> completion) {
    pasteAfterCheck([position](const KTTasksContainer&) { return position; }, std::move(completion));
}

void KTTasksContainer::pasteAfterCheck(std::function<std::size_t(const KTTasksContainer&)> position,
                                       std::function<void(bool)> completion) {
    std::weak_ptr<ZKTreeItem> weakSelf = weak_from_this();
    checkAbilityToAddTaskWithCompletion([weakSelf, position = std::move(position),
                                         completion = std::move(completion)](bool allowed) {
        auto self = std::static_pointer_cast<KTTasksContainer>(weakSelf.lock());
        if (!allowed || !self) {
            if (completion) completion(false);
            return;
        }
        Pasteboard* pasteboard = Pasteboard::shared();
        const auto lines = stringsArrayFromPasteboardText(pasteboard ? pasteboard->string() : std::nullopt);
        // Computed only after the check, since the anchor may have moved or gone while the alert
        // was open.
        const std::size_t at = position(*self);
        // Each line goes in at the same place, last line first, so they keep their order.
        self->performBatch([&] {
            // Lines A, B, C at position 1 are added as C, B, A, each pushing the earlier ones
            // down. Empty lines make no task.
            if (lines)
                for (auto line = lines->rbegin(); line != lines->rend(); ++line)
                    if (!line->empty()) self->addTaskAtIndexTypeTitle(at, kPastedTaskType, *line);
            self->clearCache();
        });
        // True means that adding was allowed; it is also sent when the pasteboard gave no lines.
        if (completion) completion(true);
    });
}

// ---- Moving -------------------------------------------------------------------------------------------

void KTTasksContainer::moveTasksToTaskAboveFlag(const std::shared_ptr<KTTask>& task,
                                                const std::shared_ptr<KTTask>& target, bool above) {
    // A task removed while it was dragged stays removed.
    if (!task || task == target || task->parent() != this) return;
    // Removing and adding again is just the means of moving, so listeners should not take it for a
    // deletion and a new task.
    beginLoading();
    task->deleteFromParent();
    // Looked up after the removal, because that shifts the later tasks. Moving A below C in A, B,
    // C, D leaves B, C, D with C at 1, so A goes in at 2 and the list reads B, C, A, D. A target
    // that is not found sends the task to the end.
    const std::size_t position = totalPositionOf(target.get());
    addChild(task, position == ZKNotFound ? totalChildsCount() : above ? position : position + 1);
    endLoading();
    clearCache();
    // The steps above were silent; the move itself must reach whoever saves or shows the list.
    didEvent(ZKTreeItemEventType::ChildrenReordered);
}
