/*
 * Brings a task's number of intervals to a requested count, adding what is missing directly and
 * deleting a surplus only after a question. The ids of the surplus are fixed before the question
 * opens, and the answer works from them alone, so intervals added meanwhile are not deleted in
 * their place. Task and container are held weakly while the question is open.
 */
#include "screens/logic/details/KTIntervalCount.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ButtonAlert.h"
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"

#include <algorithm>
#include <string>
#include <vector>

namespace KTIntervalCount {

namespace {

std::string deletionQuestion(std::size_t surplus) {
    std::string text = Bundle::main().localizedString(
        surplus == 1 ? "Are you sure you want to delete the newest interval?"
                     : "Are you sure you want to delete the %lu newest intervals?");
    // The number goes in after localization, so a translation may place it anywhere; a text
    // without the placeholder stays as it is.
    if (const auto at = text.find("%lu"); at != std::string::npos)
        text.replace(at, 3, std::to_string(surplus));
    return text;
}

} // namespace

void apply(const std::shared_ptr<KTTask>& task, std::uint64_t count, std::function<void()> changed) {
    if (!task) return;
    count = std::min(count, kMaximum);
    const auto records = task->pomodorosArray(); // oldest first
    if (count == records.size()) return;
    if (count > records.size()) {
        task->addPomodorosCount(static_cast<long long>(count - records.size()));
        if (changed) changed();
        return;
    }
    // The surplus is the tail of the oldest-first list: with 5 records and a count of 3, the
    // records at 3 and 4 go.
    std::vector<std::string> ids;
    for (std::size_t i = count; i < records.size(); ++i)
        ids.push_back(records[i]->ID());
    // The list can't be empty here, as count is below its size.
    ZKTreeItem* container = records.back()->parent();
    if (!container) return;
    ButtonAlert question;
    question.message = deletionQuestion(ids.size());
    question.cancelButtonTitle = Bundle::main().localizedString("Cancel");
    question.otherButtonTitles = {Bundle::main().localizedString("Delete")};
    std::weak_ptr<KTTask> weakTask = task;
    std::weak_ptr<ZKTreeItem> weakContainer = container->weak_from_this();
    question.show(
        [weakTask, weakContainer, ids, changed](int) {
            const auto shown = weakTask.lock();
            const auto records = weakContainer.lock();
            if (!shown || !shown->parent() || !records) return;
            records->deleteChildsByIDSArray(ids);
            if (changed) changed();
        },
        [] {});
}

} // namespace KTIntervalCount
