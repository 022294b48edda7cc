/*
 * Turns a section number into the list of rows the settings table shows. A change of type or data
 * source ends in createRowsWithSettingsType, which asks the data source for its objects again,
 * builds a new list and only then runs the completion. Rows with fixed wording come from literal
 * tables in the anonymous namespace, while work types, applications and websites are read from the
 * live objects and padded with fillers. Nothing is patched in place, so a change in those objects
 * shows only after the next update.
 */
#include "preferences/KTSettingsRowsConteiner.h"

#include "blocker/ZKAppWebsiteBlocker.h"
#include "settings/KTAppSettings.h"

#include <filesystem>

namespace {

using Rows = std::vector<KTSettingsRowObject>;

// The pointers refer to string literals, so a table entry owns nothing; appendFixed copies them
// into strings.
struct FixedRow {
    const char* title; // nullptr: none
    const char* key;
    const char* cellClass;
    double height;
};

// Titles in these tables are lookup keys for the main bundle's strings, not the final text.
// Details stay none, since these rows are never block-list items.
void appendFixed(Rows& rows, std::initializer_list<FixedRow> fixed) {
    for (const FixedRow& row : fixed) {
        std::optional<std::string> title;
        if (row.title) title = row.title;
        rows.push_back(KTSettingsRowObject::objWithLocalizedTitle(title, row.key, row.cellClass, row.height));
    }
}

// One row per item (title, key), then the filler rows up to `target`.
void appendList(Rows& rows, const std::vector<std::pair<std::string, std::string>>& items, std::size_t target,
                const char* cellClass, double height, std::optional<bool> details = std::nullopt) {
    for (const auto& [title, key] : items)
        rows.emplace_back(title, key, cellClass, height, details);
    // Starts at the item count, so one work type with a target of 3 gets two fillers (n = 1 and
    // 2), while five items get none and are all kept.
    for (std::size_t n = items.size(); n < target; ++n) {
        std::optional<std::string> key;
        // Only an empty list names its first filler, which lets the logic draw the list's top line
        // there. The remaining fillers have no key at all.
        if (items.empty() && n == 0) key = "first_empty_row";
        rows.emplace_back(std::nullopt, key, cellClass, height, details);
    }
}

// The check box and combo box keys here are handed to KTAppSettings as they stand, so their odd
// spellings must match the ones it knows.
Rows general() {
    Rows rows;
    appendFixed(rows,
                {{"Appearance", "appAppearance", "KTSettingsComboBoxRow", 25},
                 {"Launch at startup", "runOnStart", "KTCheckBoxSettingsCell", 25},
                 {"Show timer in menu bar", "showTimerInStatusBarOSX", "KTCheckBoxSettingsCell", 25},
                 {"Skip break if idle", "resetRoundIfRestIsMoreThatBigRest", "KTCheckBoxSettingsCell", 25},
                 {"Auto-start timer", "isAutorepeatEnabled", "KTCheckBoxSettingsCell", 25},
                 {"Show task \"Other\"", "isDefaultTaskVisible", "KTCheckBoxSettingsCell", 25},
                 {"Shortcuts", "shortcutSection", "KTSettingsSectionCellView", 25},
                 {"Shortcuts", "shortcut", "KTSettingsShortcutCellView", 69},
                 {"Synchronization", "Synchronization", "KTSettingsSectionCellView", 25},
                 {"Auth", "auth", "KTAuthCellView", 76}});
    return rows;
}

Rows intervals(KTAppSettings* settings) {
    Rows rows;
    appendFixed(rows, {{"Default Activity", "defaultActivitySection", "KTSettingsSectionCellView", 30},
                       {"Work interval duration", "pomodoroLenght", "KTSettingsComboBoxRow", 25},
                       {"Short break duration", "restTime", "KTSettingsComboBoxRow", 25},
                       {"Long break duration", "bigRestTime", "KTSettingsComboBoxRow", 25},
                       {"Long break after", "pomodorosInPeriodCount", "KTSettingsComboBoxRow", 25},
                       {"Target per day", "pomodorosPerDay", "KTSettingsComboBoxRow", 25},
                       {"Work Types", "workTypesSection", "KTSettingsSectionCellView", 40}});
    std::vector<std::pair<std::string, std::string>> workTypes;
    // Without settings or a manager the list stays empty, and appendList then gives three fillers,
    // the first keyed "first_empty_row".
    if (const auto manager = settings ? settings->workTypesManager() : nullptr)
        for (std::size_t i = 0; i < manager->childsCount(); ++i)
            workTypes.emplace_back(manager->childAtIndex(i)->title(), manager->childAtIndex(i)->ID());
    appendList(rows, workTypes, 3, "KTWorkTypeCellView", 30);
    appendFixed(rows, {{"Add Work Type", "addWorkType", "KTAddWorkTypeCellView", 30},
                       {"Settings activity help", "workTypeHelp", "KTWorkTypeHelpCellView", 75}});
    return rows;
}

// Keys need not be unique within a section: both separators share one, so a row can't be found by
// key alone.
Rows notificationsAndSounds() {
    Rows rows;
    appendFixed(rows, {{"Work completed sound", "soundPomodoroFinishedIndex", "KTSettingsComboBoxRow", 25},
                       {"End break sound", "soundRestFinishedIndex", "KTSettingsComboBoxRow", 25},
                       {"Sound on shortcut", "soundOnShortcut", "KTCheckBoxSettingsCell", 25},
                       {"Completion notifications", "notifyAboutFinishOnOSX", "KTCheckBoxSettingsCell", 25},
                       {"Notifications sound level", "notificationsVolume", "KTSlliderCellView", 65},
                       {nullptr, "separator", "KTSeparatorCellView", 20},
                       {"Chronometer sound", "chronometrSoundEnabled", "KTCheckBoxSettingsCell", 25},
                       {"Chronometer on break", "chronometrOnBreakEnabled", "KTCheckBoxSettingsCell", 25},
                       {"Chronometer frequency", "frequency", "KTTimeIntervalCellView", 25},
                       {"Chronometer sound level", "chronometerVolume", "KTSlliderCellView", 65},
                       {nullptr, "separator", "KTSeparatorCellView", 20},
                       {"App blocked notifications", "appBlockedNotification", "KTCheckBoxSettingsCell", 25},
                       {"App blocked notifications sound", "appBlockedNotificationSound",
                        "KTCheckBoxSettingsCell", 25}});
    return rows;
}

Rows blocking(ZKAppWebsiteBlocker* blocker) {
    std::vector<std::pair<std::string, std::string>> apps, websites;
    if (blocker) {
        // The title is the file name without folder or extension: "/Applications/Foo.app" shows as
        // "Foo". The full path stays as the key, because the logic compares it with the blocker's
        // list and uses it as the icon path.
        for (const std::string& path : blocker->apps())
            apps.emplace_back(std::filesystem::path(path).stem().string(), path);
        const auto list = blocker->websites();
        // A website's key is its position, so "0" is the first. It holds only until the list
        // changes; rows must be rebuilt after an insertion or removal.
        for (std::size_t i = 0; i < list.size(); ++i)
            websites.emplace_back(list[i], std::to_string(i));
    }
    Rows rows;
    appendFixed(rows, {{"Apps Blocking", "appsBlockSection", "KTSettingsSectionCellView", 30}});
    // Both block lists use the same cell class, so the last argument is what tells application
    // rows (true) from website rows (false), fillers included.
    appendList(rows, apps, 4, "KTBlockItemCellView", 28, true);
    appendFixed(rows, {{"Add app to the block list", "addAppToBlock", "KTAddWorkTypeCellView", 40},
                       {"Websites Blocking", "websitesBlockSection", "KTSettingsSectionCellView", 30}});
    appendList(rows, websites, 4, "KTBlockItemCellView", 28, false);
    appendFixed(rows, {{"Add website to the block list", "addWebsiteToBlock", "KTAddWorkTypeCellView", 35},
                       {"Blocking help", "workTypeHelp", "KTWorkTypeHelpCellView", 27}});
    return rows;
}

} // namespace

// No data source is set yet, which is enough for section 0: its rows are all fixed.
KTSettingsRowsConteiner::KTSettingsRowsConteiner() {
    updateWithCompletion();
}

void KTSettingsRowsConteiner::setType(std::int64_t type) {
    type_ = type;
    updateWithCompletion();
}

void KTSettingsRowsConteiner::setDataSource(KTSettingsRowsConteinerDataSource* dataSource) {
    dataSource_ = dataSource;
    updateWithCompletion();
}

void KTSettingsRowsConteiner::updateWithCompletion(const std::function<void()>& completion) {
    createRowsWithSettingsType(type_, completion);
}

// The type given here is used for this build only and isn't stored, so type() keeps its value and
// the next updateWithCompletion returns to that section.
void KTSettingsRowsConteiner::createRowsWithSettingsType(std::int64_t type,
                                                         const std::function<void()>& completion) {
    // Fetched on every build rather than kept, so the rows follow whatever objects the data source
    // hands out now.
    KTAppSettings* settings = dataSource_ ? dataSource_->settings() : nullptr;
    ZKAppWebsiteBlocker* blocker = dataSource_ ? dataSource_->blocker() : nullptr;
    switch (type) {
    case General:
        rows_ = general();
        break;
    case Intervals:
        rows_ = intervals(settings);
        break;
    case NotificationsAndSounds:
        rows_ = notificationsAndSounds();
        break;
    case Blocking:
        rows_ = blocking(blocker);
        break;
    default:
        rows_.clear();
    }
    // Runs before this method returns and after rows_ is replaced, so a table reloaded from it
    // reads the new list.
    if (completion) completion();
}
