#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <string>

// A named set of timer lengths that a task can carry through its work-type id. Lengths are whole
// minutes. Its title is a field of its own; the item does not take part in title filtering.
class KTWorkType : public ZKTreeItem {
  public:
    explicit KTWorkType(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    // An empty title, 25, 5 and 15 minutes, a long break after 4 work intervals.
    void setDefaultValues() override;

    std::string title() const override { return title_; }
    void setTitle(std::string title);
    std::uint64_t workIntervalDuration() const { return workIntervalDuration_; }
    void setWorkIntervalDuration(std::uint64_t minutes);
    std::uint64_t shortBreakIntervalDuration() const { return shortBreakIntervalDuration_; }
    void setShortBreakIntervalDuration(std::uint64_t minutes);
    std::uint64_t longBreakIntervalDuration() const { return longBreakIntervalDuration_; }
    void setLongBreakIntervalDuration(std::uint64_t minutes);
    // Work intervals before a long break; 0 means "as the settings say" (KTAppSettings reads it so).
    std::uint64_t longBreakAfterIntervals() const { return longBreakAfterIntervals_; }
    void setLongBreakAfterIntervals(std::uint64_t count);

  private:
    std::string title_;
    std::uint64_t workIntervalDuration_ = 0;
    std::uint64_t shortBreakIntervalDuration_ = 0;
    std::uint64_t longBreakIntervalDuration_ = 0;
    std::uint64_t longBreakAfterIntervals_ = 0;
};
