#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ZKFunctions.h"
#include "tasks/KTTasksList.h"

#include <cstdio>
#include <string_view>

namespace {

std::string replacedAll(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

// A field with a comma, a double quote or a line break is enclosed in double quotes, with its
// quotes doubled, so that every reader sees one field.
std::string quotedField(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    return quotedField(text);
}

// A title is the user's text: one that a spreadsheet would run as a formula gets a leading single
// quote (shown as text), and bytes that are not UTF-8 become U+FFFD so the file stays UTF-8.
std::string titleField(const std::string& title) {
    std::string text = validUtf8(replacedAll(title, '\n', ' '));
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return quotedField("'" + text);
    return csvField(text);
}

std::string localized(const char* key) {
    return csvField(Bundle::main().localizedString(key));
}

} // namespace

std::string KTTasksList::defaultPath() {
    return Paths::temporary() + "/Trellune.csv";
}

std::unique_ptr<DateFormatter> KTTasksList::formatter() {
    auto calendar = Calendar::current();
    return std::make_unique<DateFormatter>(*calendar,
                                           calendar->stylePattern(DateStyle::Medium, DateStyle::Medium));
}

std::string KTTasksList::csvText() const {
    std::string text = localized("Start date") + ", " + localized("Duration") + ", " +
                       localized("Assigned task") + ", " + localized("Task state") + " \r,,,\r";
    const std::unique_ptr<DateFormatter> dates = formatter();
    for (const auto& child : allPomodorosArray()) {
        auto* record = dynamic_cast<const KTPomodoro*>(child.get());
        if (!record || record->isRest() || record->completionState() != 3) continue;
        std::shared_ptr<KTTask> task = record->parentTaskID() ? taskByID(*record->parentTaskID()) : nullptr;
        std::string title = task ? task->title() : std::string();
        if (title.empty()) title = Bundle::main().localizedString("Other");
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.0f", record->commonTimeInterval() / 60.0);
        text += csvField(replacedAll(dates->format(record->startTimeStamp()), ',', ' ')) + "," + minutes +
                "," + titleField(title) + "," +
                localized(task && task->completionState() == 3 ? "Done" : "To Do") + " \r";
    }
    return text;
}

void KTTasksList::saveInCSV(const std::function<void(bool, const std::string&)>& completion) const {
    saveInCSVAtPath(defaultPath(), completion);
}

void KTTasksList::saveInCSVAtPath(const std::string& path,
                                  const std::function<void(bool, const std::string&)>& completion) const {
    const bool written = !AtomicFile::write(path, csvText());
    if (completion) completion(written, path);
}
