#pragma once

#include <cstdint>
#include <string>

// The task types of the important/urgent matrix: 0 important and urgent, 1 important only,
// 2 urgent only, 3 neither, 4 unsorted (the inbox, decided by the task's own flag).
class HVTaskTypesController {
  public:
    HVTaskTypesController() = delete;

    static std::int64_t taskTypeForIsImportantIsUrgent(bool isImportant, bool isUrgent);
    // True for 0 and 2.
    static bool isUrgentForType(std::int64_t type);
    // True for 0 and 1.
    static bool isImportantForType(std::int64_t type);
    // The localized title of types 0 to 4; "WAT?!" for any other value.
    static std::string titleForTaskType(std::int64_t type);
};
