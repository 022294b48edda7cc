#pragma once

// The row keys of the task detail editor: they name both a row and the task field it edits.
inline constexpr const char* kTitleRowKey = "kTitleRowKey";
inline constexpr const char* kNoteRowKey = "kNoteRowKey";
inline constexpr const char* kWorkTypeKey = "kWorkTypeKey";
inline constexpr const char* kCheckDueDateKey = "kCheckDueDateKey";
inline constexpr const char* kChangeDueDateKey = "kChangeDueDateKey";
inline constexpr const char* kTagsControll = "kTagsControll";
inline constexpr const char* kExpectedIntervals = "kExpectedIntervals";
inline constexpr const char* kCompletedIntervals = "kCompletedIntervals";
// No row of its own: the all-day check of the due-date row.
inline constexpr const char* kAllDayTaskKey = "kAllDayTaskKey";
