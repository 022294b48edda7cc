#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class KTWorkType;

// What the work-type editor's fields hold when the user saves: the name as typed and the text of
// the four boxes (work interval, short break, long break, long break after).
struct KTWorkTypeEditorFields {
    std::string name;
    std::string workInterval;
    std::string shortBreak;
    std::string longBreak;
    std::string longBreakAfter;
};

// The smallest value of the box that mirrors a settings key: 0 for the breaks ("restTime",
// "bigRestTime"), 1 for the others.
std::uint64_t workTypeMinimumForKey(std::string_view key);

// Stores the fields into the work type: the name as typed (blanks kept; only the test trims it),
// each number raised to its minimum and capped at 300. A name of blanks only stores nothing: it
// shows "Please specify a name for the work type" and answers false (the editor stays open).
bool saveWorkTypeFromFields(KTWorkType& workType, const KTWorkTypeEditorFields& fields);
