#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

// Small stored roots written by hand, one per storage layout (1 to 6), each holding the task
// "Write" (id "task-write"), the default task and a 25-minute work interval setting. The first
// layout keeps tasks (with their records) directly in the list and names the default task
// "defaultTask"; `runningRecord` adds a running record there.
namespace StoredLayouts {

using Dictionary = Value::Dictionary;
using Array = Value::Array;

inline Value item(const char* className, const char* id, Array children = {}, Dictionary values = {}) {
    values["className"] = className;
    values["id"] = id;
    values["children"] = std::move(children);
    return Value(std::move(values));
}

inline Value record(const char* id, std::int64_t state, double start) {
    return item("KTPomodoro", id, {},
                {{"completionState", state},
                 {"startTimeStamp", start},
                 {"commonTimeInterval", 1500.0},
                 {"isRest", false}});
}

inline Value settings() {
    return item("KTAppSettings", "settings", {}, {{"pomodoroLenght", 25}});
}

inline Value tasksList() {
    Value write = item("KTTask", "task-write", {}, {{"title", "Write"}, {"isSyncingWithPomodoro", true}});
    Value other = item("KTDefaultTask", "KTDefaultTask", {}, {{"isSyncingWithPomodoro", true}});
    return item("KTTasksList", "KTTasksList",
                {item("KTTasksContainer", "KTTasksContainer", {write, other}),
                 item("KTPomodorosContainer", "KTPomodorosContainer")});
}

inline Value firstLayout(bool runningRecord = false, double start = 1'699'990'000) {
    Array writeRecords{record("r-write", 3, start)};
    Array otherRecords{record("r-other", 3, start + 2000), record("r-idle", 0, start + 4000)};
    if (runningRecord) otherRecords.push_back(record("r-running", 1, start + 6000));
    Value list = item("KTTasksList", "tasksList",
                      {item("KTTask", "task-write", writeRecords, {{"title", "Write"}}),
                       item("KTTask", "defaultTask", otherRecords, {{"title", "Other"}}),
                       item("KTRoundManager", "roundManager")},
                      {{"selectedTaskId", "task-write"}});
    return item("ZKTreeItem", "root", {settings(), list});
}

inline Value layout(int version) {
    if (version == 1) return firstLayout();
    Array children{settings(), tasksList()};
    if (version >= 3) children.insert(children.begin(), item("HVAppSettings", "HVAppSettings"));
    if (version >= 4) children.push_back(item("HVFilterTemplateManager", "HVFilterTemplateManager"));
    Dictionary values;
    if (version >= 5) values["versionNumber"] = version;
    return item("KTLocalDataTreeItem", "KTLocalDataTreeItem", std::move(children), std::move(values));
}

} // namespace StoredLayouts
