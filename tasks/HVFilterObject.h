#pragma once

#include "model/ZKTreeItem.h"
#include "tasks/HVFilterObjectProtocol.h"
#include "tasks/ZKTreeItemTagList.h"

#include <cstdint>
#include <optional>
#include <string>

// One set of task-filter settings: a search text, a completion rule, the timer's-own-tasks flag, a
// due-date rule with its reference date and span, and the excluded tags as HVTag children (by
// title; "No tags" excludes the untagged tasks). The task applies it (KTTask::isMatchingFilter).
// Always a group; stored in the dictionary form with the tags under "children".
class HVFilterObject : public ZKTreeItem, public HVFilterObjectProtocol, public ZKTreeItemTagList {
  public:
    // Values of completionStateFilteringOption.
    enum CompletionOption : std::int64_t { AnyTask = 0, CompletedOnly = 1, NotCompletedOnly = 2 };
    // Values of dueDateFiltrationOption: the due day equals, is on or after, is on or before the
    // filter date's day, or lies from its day to the day of date + duration.
    enum DueDateOption : std::int64_t {
        DueOff = 0,
        DueOnDay = 1,
        DueOnOrAfter = 2,
        DueOnOrBefore = 3,
        DueInSpan = 4
    };
    // The ready-made rules of configureWithPredefinedFilter.
    enum PredefinedFilter : std::int64_t {
        Today = 1000,
        Yesterday = 1001,
        Tomorrow = 1002,
        ThisWeek = 1003,
        NextWeek = 1004,
        ThisMonth = 1005,
    };

    explicit HVFilterObject(Creation c) : ZKTreeItem(c), ZKTreeItemTagList(static_cast<ZKTreeItem&>(*this)) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // Both options 0, the date now, the span 0; the text and the flag stay.
    void setDefaultValues() override;

    // Sets a ready-made due-date rule (option, then date, then span) from the current moment; any
    // other number changes nothing. Days are calendar days, so each rule covers whole local days
    // also across a daylight-saving change.
    void configureWithPredefinedFilter(std::int64_t predefined);
    // Whether a tag is excluded or the due-date rule is on; the text does not count.
    bool isFilterEnabled() const;

    // ---- Persisted keys, in stored order --------------------------------------------------------
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::optional<std::string> text);
    std::int64_t completionStateFilteringOption() const { return completionStateFilteringOption_; }
    void setCompletionStateFilteringOption(std::int64_t option);
    bool isSyncingWithPomodoro() const override { return isSyncingWithPomodoro_; }
    void setIsSyncingWithPomodoro(bool value) override;
    std::int64_t dueDateFiltrationOption() const { return dueDateFiltrationOption_; }
    void setDueDateFiltrationOption(std::int64_t option);
    double filtrationDate() const { return filtrationDate_; }
    void setFiltrationDate(double date);
    double filtrationDuration() const { return filtrationDuration_; }
    void setFiltrationDuration(double seconds);

  private:
    std::optional<std::string> string_;
    std::int64_t completionStateFilteringOption_ = AnyTask;
    bool isSyncingWithPomodoro_ = false;
    std::int64_t dueDateFiltrationOption_ = DueOff;
    double filtrationDate_ = 0;
    double filtrationDuration_ = 0;
};
