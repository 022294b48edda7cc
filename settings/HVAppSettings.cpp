/*
 * Describes the task defaults as keyed properties of a tree item and gives them their first
 * values. treeItemClass() ties a key to a getter and a setter; the setters pass the same key to
 * storeProperty together with the field. setDefaultValues() goes through those setters, and for
 * the section labels through keys put together at run time. The urgent interval doubles as its own
 * on/off switch, with -1 as the off value.
 */
#include "settings/HVAppSettings.h"

#include <cmath>

namespace {

constexpr double kOneDay = 86400.0;

} // namespace

// The class description is built on the first call and shared afterwards. Key names and their
// order belong to the stored form, so renaming or moving one changes what is read and written,
// while the C++ accessors can be renamed freely.
const ZKTreeItemClass& HVAppSettings::treeItemClass() {
    using S = HVAppSettings;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<S>("HVAppSettings", ZKTreeItem::treeItemClass())
            .key("needShowInRemindersByDefault", &S::needShowInRemindersByDefault,
                 &S::setNeedShowInRemindersByDefault)
            .key("needShowInPomodoroByDefault", &S::needShowInPomodoroByDefault,
                 &S::setNeedShowInPomodoroByDefault)
            .key("password", &S::password, &S::setPassword)
            .key("syncWithReminders", &S::syncWithReminders, &S::setSyncWithReminders)
            .key("syncedCaledarID", &S::syncedCaledarID, &S::setSyncedCaledarID)
            .key("defaultMoveToUrgentTimeInterval", &S::defaultMoveToUrgentTimeInterval,
                 &S::setDefaultMoveToUrgentTimeInterval)
            .key("deleteCompletedTaskTimeInterval", &S::deleteCompletedTaskTimeInterval,
                 &S::setDeleteCompletedTaskTimeInterval)
            .key("allDayTaskRemindTime", &S::allDayTaskRemindTime, &S::setAllDayTaskRemindTime)
            .key("allDayTaskByDefault", &S::allDayTaskByDefault, &S::setAllDayTaskByDefault)
            .key("defaultTaskSection", &S::defaultTaskSection, &S::setDefaultTaskSection)
            .key("defaultCreationApproach", &S::defaultCreationApproach, &S::setDefaultCreationApproach)
            .key("defaultCreationInterval", &S::defaultCreationInterval, &S::setDefaultCreationInterval)
            .key("defaultCreationIntervalUnits", &S::defaultCreationIntervalUnits,
                 &S::setDefaultCreationIntervalUnits)
            .key("iuTitle", &S::iuTitle, &S::setIuTitle)
            .key("iuTitleColor", &S::iuTitleColor, &S::setIuTitleColor)
            .key("iuSectionColor", &S::iuSectionColor, &S::setIuSectionColor)
            .key("inuTitle", &S::inuTitle, &S::setInuTitle)
            .key("inuTitleColor", &S::inuTitleColor, &S::setInuTitleColor)
            .key("inuSectionColor", &S::inuSectionColor, &S::setInuSectionColor)
            .key("niuTitle", &S::niuTitle, &S::setNiuTitle)
            .key("niuTitleColor", &S::niuTitleColor, &S::setNiuTitleColor)
            .key("niuSectionColor", &S::niuSectionColor, &S::setNiuSectionColor)
            .key("ninuTitle", &S::ninuTitle, &S::setNinuTitle)
            .key("ninuTitleColor", &S::ninuTitleColor, &S::setNinuTitleColor)
            .key("ninuSectionColor", &S::ninuSectionColor, &S::setNinuSectionColor)
            .key("unsortedTitle", &S::unsortedTitle, &S::setUnsortedTitle)
            .key("unsortedTitleColor", &S::unsortedTitleColor, &S::setUnsortedTitleColor)
            .key("unsortedSectionColor", &S::unsortedSectionColor, &S::setUnsortedSectionColor)
            .defaultId("HVAppSettings")
            .define();
    return c;
}

// The dereference relies on the builder's defaultId call in treeItemClass(); without that call
// there would be no id to return.
const std::string& HVAppSettings::defaultId() {
    return *treeItemClass().defaultId();
}

void HVAppSettings::setDefaultValues() {
    // The base defaults come first, so that the values below have the last word.
    ZKTreeItem::setDefaultValues();
    setNeedShowInRemindersByDefault(true);
    setNeedShowInPomodoroByDefault(true);
    setSyncWithReminders(true);
    setSyncedCaledarID({});
    setDefaultMoveToUrgentTimeInterval(kOneDay);
    setDeleteCompletedTaskTimeInterval(-1.0);
    // 36000 seconds are 10 hours, so the reminder of an all-day task fires at 10:00 by default.
    setAllDayTaskRemindTime(36000.0);
    setAllDayTaskByDefault(false);
    setDefaultTaskSection(4);
    setDefaultCreationApproach(0);
    setDefaultCreationInterval(1);
    setDefaultCreationIntervalUnits(3); // weeks
    // Five prefixes times three suffixes give the fifteen label keys: "iu" yields "iuTitle",
    // "iuTitleColor" and "iuSectionColor". The names must match those in treeItemClass() exactly;
    // the compiler can't check them, so a renamed key has to be changed here too.
    for (const char* section : {"iu", "inu", "niu", "ninu", "unsorted"}) {
        const std::string prefix = section;
        // An explicit std::string makes the value a text, as the title setters expect; the two
        // colours take a number.
        setValueForKey(std::string(), prefix + "Title");
        setValueForKey(0, prefix + "TitleColor");
        setValueForKey(0, prefix + "SectionColor");
    }
}

// The off value replaces the interval in the same field, so a custom interval is not remembered:
// after 172800, off and on again the setting is 86400.
void HVAppSettings::disableMoveToUrgentTimeInterval() {
    setDefaultMoveToUrgentTimeInterval(defaultMoveToUrgentTimeInterval_DisableValue());
}

void HVAppSettings::enableMoveToUrgentTimeInterval() {
    setDefaultMoveToUrgentTimeInterval(kOneDay);
}

// The distance is used because the value is a double, which may come back from storage slightly
// changed. With 86400 the distance is 86401, so it is on; with -1 it is 0, so it is off. An
// interval of 0 is 1 away and therefore counts as on.
bool HVAppSettings::isMoveToUrgentTimeIntervalEnabled() const {
    return std::fabs(defaultMoveToUrgentTimeInterval_DisableValue() - defaultMoveToUrgentTimeInterval_) > 0.1;
}

// ---- Stores ------------------------------------------------------------------------------------

void HVAppSettings::setNeedShowInRemindersByDefault(bool value) {
    // The pattern of the setters below: the key as registered in treeItemClass(), the field behind
    // it and the new value. Writing to a field directly would bypass storeProperty, so even
    // setDefaultValues() uses the setters.
    storeProperty("needShowInRemindersByDefault", needShowInRemindersByDefault_, value);
}
void HVAppSettings::setNeedShowInPomodoroByDefault(bool value) {
    storeProperty("needShowInPomodoroByDefault", needShowInPomodoroByDefault_, value);
}
void HVAppSettings::setSyncWithReminders(bool value) {
    storeProperty("syncWithReminders", syncWithReminders_, value);
}
void HVAppSettings::setSyncedCaledarID(std::string value) {
    // The text is taken by value and moved on, so a caller that passes a temporary pays for no
    // copy. The title setters do the same.
    storeProperty("syncedCaledarID", syncedCaledarID_, std::move(value));
}
void HVAppSettings::setDefaultMoveToUrgentTimeInterval(double seconds) {
    // The value is kept as given, with no range check; -1 must get through here, since
    // disableMoveToUrgentTimeInterval() uses this setter.
    storeProperty("defaultMoveToUrgentTimeInterval", defaultMoveToUrgentTimeInterval_, seconds);
}
void HVAppSettings::setDeleteCompletedTaskTimeInterval(double seconds) {
    storeProperty("deleteCompletedTaskTimeInterval", deleteCompletedTaskTimeInterval_, seconds);
}
void HVAppSettings::setAllDayTaskRemindTime(double seconds) {
    storeProperty("allDayTaskRemindTime", allDayTaskRemindTime_, seconds);
}
void HVAppSettings::setAllDayTaskByDefault(bool value) {
    storeProperty("allDayTaskByDefault", allDayTaskByDefault_, value);
}
void HVAppSettings::setDefaultTaskSection(std::int64_t value) {
    storeProperty("defaultTaskSection", defaultTaskSection_, value);
}
void HVAppSettings::setDefaultCreationApproach(std::int64_t value) {
    storeProperty("defaultCreationApproach", defaultCreationApproach_, value);
}
void HVAppSettings::setDefaultCreationInterval(std::uint64_t value) {
    // The count is unsigned, unlike the approach and the units, so a negative number passed here
    // would turn into a very large one.
    storeProperty("defaultCreationInterval", defaultCreationInterval_, value);
}
void HVAppSettings::setDefaultCreationIntervalUnits(std::int64_t value) {
    storeProperty("defaultCreationIntervalUnits", defaultCreationIntervalUnits_, value);
}
void HVAppSettings::setIuTitle(std::string value) {
    storeProperty("iuTitle", iuTitle_, std::move(value));
}
void HVAppSettings::setIuTitleColor(std::int64_t value) {
    storeProperty("iuTitleColor", iuTitleColor_, value);
}
void HVAppSettings::setIuSectionColor(std::int64_t value) {
    storeProperty("iuSectionColor", iuSectionColor_, value);
}
void HVAppSettings::setInuTitle(std::string value) {
    storeProperty("inuTitle", inuTitle_, std::move(value));
}
void HVAppSettings::setInuTitleColor(std::int64_t value) {
    storeProperty("inuTitleColor", inuTitleColor_, value);
}
void HVAppSettings::setInuSectionColor(std::int64_t value) {
    storeProperty("inuSectionColor", inuSectionColor_, value);
}
void HVAppSettings::setNiuTitle(std::string value) {
    storeProperty("niuTitle", niuTitle_, std::move(value));
}
void HVAppSettings::setNiuTitleColor(std::int64_t value) {
    storeProperty("niuTitleColor", niuTitleColor_, value);
}
void HVAppSettings::setNiuSectionColor(std::int64_t value) {
    storeProperty("niuSectionColor", niuSectionColor_, value);
}
void HVAppSettings::setNinuTitle(std::string value) {
    storeProperty("ninuTitle", ninuTitle_, std::move(value));
}
void HVAppSettings::setNinuTitleColor(std::int64_t value) {
    storeProperty("ninuTitleColor", ninuTitleColor_, value);
}
void HVAppSettings::setNinuSectionColor(std::int64_t value) {
    storeProperty("ninuSectionColor", ninuSectionColor_, value);
}
void HVAppSettings::setUnsortedTitle(std::string value) {
    storeProperty("unsortedTitle", unsortedTitle_, std::move(value));
}
void HVAppSettings::setUnsortedTitleColor(std::int64_t value) {
    storeProperty("unsortedTitleColor", unsortedTitleColor_, value);
}
void HVAppSettings::setUnsortedSectionColor(std::int64_t value) {
    storeProperty("unsortedSectionColor", unsortedSectionColor_, value);
}
