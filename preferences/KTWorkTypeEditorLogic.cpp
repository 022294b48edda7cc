/*
 * Checks the typed name, then turns the four box texts into numbers, each with its own minimum,
 * and hands them to the work type's setters.
 */
#include "preferences/KTWorkTypeEditorLogic.h"

#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "preferences/KTSettingsValueParsing.h"
#include "settings/KTWorkType.h"
#include "util/StringHelpers.h"

std::uint64_t workTypeMinimumForKey(std::string_view key) {
    return key == "restTime" || key == "bigRestTime" ? 0 : 1;
}

bool saveWorkTypeFromFields(KTWorkType& workType, const KTWorkTypeEditorFields& fields) {
    // This test comes before the first setter, so a refused save leaves the work type just as it
    // was.
    if (StringHelpers::stringByDeletingSpacesFromStartAndFromEnd(fields.name).empty()) {
        showAlert(Bundle::main().localizedString("Please specify a name for the work type"));
        return false;
    }
    workType.setTitle(fields.name);
    // The key serves only to pick the minimum: it is neither of the break keys, so 1 applies here.
    workType.setWorkIntervalDuration(
        workTypeComboBoxValue(fields.workInterval, workTypeMinimumForKey("pomodoroLenght")));
    workType.setShortBreakIntervalDuration(
        workTypeComboBoxValue(fields.shortBreak, workTypeMinimumForKey("restTime")));
    workType.setLongBreakIntervalDuration(
        workTypeComboBoxValue(fields.longBreak, workTypeMinimumForKey("bigRestTime")));
    workType.setLongBreakAfterIntervals(
        workTypeComboBoxValue(fields.longBreakAfter, workTypeMinimumForKey("pomodorosInPeriodCount")));
    return true;
}
