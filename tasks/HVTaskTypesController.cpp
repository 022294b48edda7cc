/*
 * Converts between the two matrix flags and a type number, and gives each type its title.
 */
#include "tasks/HVTaskTypesController.h"

#include "platform/foundation/Bundle.h"

std::int64_t HVTaskTypesController::taskTypeForIsImportantIsUrgent(bool isImportant, bool isUrgent) {
    // Not important adds 2 and not urgent adds 1, so an important task that is not urgent gets 0 +
    // 1 = 1.
    return (isImportant ? 0 : 2) + (isUrgent ? 0 : 1);
}

bool HVTaskTypesController::isUrgentForType(std::int64_t type) {
    return type == 0 || type == 2;
}

bool HVTaskTypesController::isImportantForType(std::int64_t type) {
    return type == 0 || type == 1;
}

std::string HVTaskTypesController::titleForTaskType(std::int64_t type) {
    static const char* const titles[] = {"Important & Urgent", "Important & Not Urgent",
                                         "Not Important & Urgent", "Not Important & Not Urgent", "Unsorted"};
    if (type < 0 || type > 4) return "WAT?!";
    return Bundle::main().localizedString(titles[type]);
}
