#pragma once

#include "platform/foundation/Value.h"
#include "screens/logic/details/HVTagsControlDelegate.h"
#include "tasks/HVGlobalTagsListModelCoverAddToTask.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HVDatailModelDelegate;
class KTTask;
class KTWorkTypeEditorPort;
class KTWorkTypesManager;

// Reads and writes the fields of the detail editor's task by row key (HVDatailRowKeys.h), and
// changes its tags for the tags control. Without a task every write is ignored.
class HVDatailModel : public HVTagsControlDelegate {
  public:
    HVDatailModel() = default;
    HVDatailModel(const HVDatailModel&) = delete;
    HVDatailModel& operator=(const HVDatailModel&) = delete;

    // Also empties the offer's search text.
    void setTask(std::shared_ptr<KTTask> task);
    const std::shared_ptr<KTTask>& task() const { return task_; }
    // Not owned; cleared by its owner.
    HVDatailModelDelegate* delegate() const { return delegate_; }
    void setDelegate(HVDatailModelDelegate* delegate) { delegate_ = delegate; }

    // The date row only while the task has a due date; every other row always.
    bool isVisibleParameter(std::string_view key) const;
    // The row's value: a text, a number, a boolean, [date, full style] or [tags, offer].
    Value valueOfParametrWithType(std::string_view key);
    // Writes the value; answers the count now stored for the two counts, else none.
    Value updateParameterWithType(std::string_view key, const Value& value);
    // The due date shows its time: the task is not all-day.
    bool isDueDateFullStyle() const;
    // Sets the completed count (KTIntervalCount::apply); notice once the count changed.
    void updatePomodorosWithNewCount(std::uint64_t count);
    // The task's shown tag titles, in order.
    std::vector<std::string> tagsInTask() const;

    // Appends a work type and opens the editor on it: saved, the task asked about takes it;
    // cancelled, it is removed again.
    void createWorkType(KTWorkTypesManager& manager, KTWorkTypeEditorPort& editor);

    void tagsControlDidChangeTag(const std::string& text) override;
    // Spaces trimmed; an empty name gets the alert "Tag name can't be empty.".
    void tagsControlAddTag(const std::string& name) override;
    void tagsControlRemoveTag(const std::string& name) override;

  private:
    Value tagsValue();
    void writeText(std::string_view key, const Value& value);
    void notifyDidUpdate(const std::string& key);

    std::shared_ptr<KTTask> task_;
    HVDatailModelDelegate* delegate_ = nullptr;
    HVGlobalTagsListModelCoverAddToTask tagsModel_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // answers and editors hold it weakly
};
