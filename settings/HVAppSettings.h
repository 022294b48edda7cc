#pragma once

#include "model/ZKTreeItem.h"

#include <cstdint>
#include <string>

// The second settings object: defaults for new tasks, the calendar-mirror selection and the
// labels of the task matrix sections. A tree item with the fixed id "HVAppSettings", a child of the
// persisted root, saved and synchronised with the user's data.
class HVAppSettings : public ZKTreeItem {
  public:
    // The tree item's merge, except that the calendar selection merges its ids as a list (the
    // local order leading) and its title by the text rule (defined in HVAppSettingsMerge.cpp).
    bool mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) override;

    explicit HVAppSettings(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override;

    static const std::string& defaultId(); // "HVAppSettings"

    // ---- Moving new tasks to urgent -------------------------------------------------------------
    static constexpr double defaultMoveToUrgentTimeInterval_DisableValue() { return -1.0; }
    void disableMoveToUrgentTimeInterval();
    // Back to one day.
    void enableMoveToUrgentTimeInterval();
    // Whether the interval is further than 0.1 from the off value.
    bool isMoveToUrgentTimeIntervalEnabled() const;

    // ---- Persisted keys, in stored order --------------------------------------------------------
    bool needShowInRemindersByDefault() const { return needShowInRemindersByDefault_; }
    void setNeedShowInRemindersByDefault(bool value);
    bool needShowInPomodoroByDefault() const { return needShowInPomodoroByDefault_; }
    void setNeedShowInPomodoroByDefault(bool value);
    // Kept in the stored and synchronised form only, so that older files still read; it never
    // holds a secret: it always reads empty and whatever is set is dropped.
    std::string password() const { return {}; }
    void setPassword(const std::string&) {}
    bool syncWithReminders() const { return syncWithReminders_; }
    void setSyncWithReminders(bool value);
    // Selected calendars: ids joined by "|||", then "&&&" and a title.
    const std::string& syncedCaledarID() const { return syncedCaledarID_; }
    void setSyncedCaledarID(std::string value);
    // Seconds before its due date at which a new task moves to urgent; -1 means off.
    double defaultMoveToUrgentTimeInterval() const { return defaultMoveToUrgentTimeInterval_; }
    void setDefaultMoveToUrgentTimeInterval(double seconds);
    double deleteCompletedTaskTimeInterval() const { return deleteCompletedTaskTimeInterval_; }
    void setDeleteCompletedTaskTimeInterval(double seconds);
    // Seconds after midnight of an all-day task's due day at which its reminder fires.
    double allDayTaskRemindTime() const { return allDayTaskRemindTime_; }
    void setAllDayTaskRemindTime(double seconds);
    bool allDayTaskByDefault() const { return allDayTaskByDefault_; }
    void setAllDayTaskByDefault(bool value);
    std::int64_t defaultTaskSection() const { return defaultTaskSection_; }
    void setDefaultTaskSection(std::int64_t value);
    // The repeat rule of new tasks: approach (1 = hidden until shortly before the due date),
    // interval count and unit (CalendarUnit numbers).
    std::int64_t defaultCreationApproach() const { return defaultCreationApproach_; }
    void setDefaultCreationApproach(std::int64_t value);
    std::uint64_t defaultCreationInterval() const { return defaultCreationInterval_; }
    void setDefaultCreationInterval(std::uint64_t value);
    std::int64_t defaultCreationIntervalUnits() const { return defaultCreationIntervalUnits_; }
    void setDefaultCreationIntervalUnits(std::int64_t value);
    // Section labels of the task matrix, kept and synchronised only.
    const std::string& iuTitle() const { return iuTitle_; }
    void setIuTitle(std::string value);
    std::int64_t iuTitleColor() const { return iuTitleColor_; }
    void setIuTitleColor(std::int64_t value);
    std::int64_t iuSectionColor() const { return iuSectionColor_; }
    void setIuSectionColor(std::int64_t value);
    const std::string& inuTitle() const { return inuTitle_; }
    void setInuTitle(std::string value);
    std::int64_t inuTitleColor() const { return inuTitleColor_; }
    void setInuTitleColor(std::int64_t value);
    std::int64_t inuSectionColor() const { return inuSectionColor_; }
    void setInuSectionColor(std::int64_t value);
    const std::string& niuTitle() const { return niuTitle_; }
    void setNiuTitle(std::string value);
    std::int64_t niuTitleColor() const { return niuTitleColor_; }
    void setNiuTitleColor(std::int64_t value);
    std::int64_t niuSectionColor() const { return niuSectionColor_; }
    void setNiuSectionColor(std::int64_t value);
    const std::string& ninuTitle() const { return ninuTitle_; }
    void setNinuTitle(std::string value);
    std::int64_t ninuTitleColor() const { return ninuTitleColor_; }
    void setNinuTitleColor(std::int64_t value);
    std::int64_t ninuSectionColor() const { return ninuSectionColor_; }
    void setNinuSectionColor(std::int64_t value);
    const std::string& unsortedTitle() const { return unsortedTitle_; }
    void setUnsortedTitle(std::string value);
    std::int64_t unsortedTitleColor() const { return unsortedTitleColor_; }
    void setUnsortedTitleColor(std::int64_t value);
    std::int64_t unsortedSectionColor() const { return unsortedSectionColor_; }
    void setUnsortedSectionColor(std::int64_t value);

  private:
    // Defaults are set by setDefaultValues.
    bool needShowInRemindersByDefault_ = false;
    bool needShowInPomodoroByDefault_ = false;
    bool syncWithReminders_ = false;
    std::string syncedCaledarID_;
    double defaultMoveToUrgentTimeInterval_ = 0;
    double deleteCompletedTaskTimeInterval_ = 0;
    double allDayTaskRemindTime_ = 0;
    bool allDayTaskByDefault_ = false;
    std::int64_t defaultTaskSection_ = 0;
    std::int64_t defaultCreationApproach_ = 0;
    std::uint64_t defaultCreationInterval_ = 0;
    std::int64_t defaultCreationIntervalUnits_ = 0;
    std::string iuTitle_;
    std::int64_t iuTitleColor_ = 0;
    std::int64_t iuSectionColor_ = 0;
    std::string inuTitle_;
    std::int64_t inuTitleColor_ = 0;
    std::int64_t inuSectionColor_ = 0;
    std::string niuTitle_;
    std::int64_t niuTitleColor_ = 0;
    std::int64_t niuSectionColor_ = 0;
    std::string ninuTitle_;
    std::int64_t ninuTitleColor_ = 0;
    std::int64_t ninuSectionColor_ = 0;
    std::string unsortedTitle_;
    std::int64_t unsortedTitleColor_ = 0;
    std::int64_t unsortedSectionColor_ = 0;
};
