#pragma once

#include <optional>
#include <string>
#include <vector>

class QMimeData;

// The payload of a task reorder drag: a binary property list holding an array with the dragged
// task's id, under the private MIME type below.
namespace KTTaskDrag {

inline constexpr const char* kMimeType = "application/x-trellune-task-ids";

QMimeData* mimeDataForTask(const std::string& taskId);
// The ids carried; nullopt when the data lacks the type or is no array of texts.
std::optional<std::vector<std::string>> taskIds(const QMimeData& data);

} // namespace KTTaskDrag
