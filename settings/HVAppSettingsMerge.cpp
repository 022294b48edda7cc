/*
 * Merges two changed copies of the settings against this object, the base, and leaves the result
 * in the local copy. The generic tree merge handles the item; the calendar selection is merged
 * apart, as an id list and a title, and then written over the generic result.
 */
#include "model/ResolveConflict.h"
#include "model/ZKArrayMerge.h"
#include "settings/HVAppSettings.h"
#include "util/SelectedCalendarIdentifiers.h"

bool HVAppSettings::mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) {
    auto* versionSettings = dynamic_cast<HVAppSettings*>(version);
    auto* localSettings = dynamic_cast<HVAppSettings*>(local);
    // A null or an item of another class fails the cast and gets the generic merge alone, as do
    // three empty selections.
    if (!versionSettings || !localSettings ||
        (syncedCaledarID().empty() && versionSettings->syncedCaledarID().empty() &&
         localSettings->syncedCaledarID().empty()))
        return ZKTreeItem::mergeWithTo(version, local, option);

    // The calendars found on either device stay found: their ids merge as a list, the local order leading.
    const std::string &baseSelection = syncedCaledarID(),
                      &versionSelection = versionSettings->syncedCaledarID(),
                      &localSelection = localSettings->syncedCaledarID();
    // The list merge keeps to KeepLocal whatever option the caller gave; that option reaches only
    // the generic merge.
    const std::vector<std::string> ids = mergeCurrentArray(
        idsArrayFromSelectedCalendarIdentifiers(localSelection),
        idsArrayFromSelectedCalendarIdentifiers(versionSelection),
        idsArrayFromSelectedCalendarIdentifiers(baseSelection), ZKTreeItemMergeOption::KeepLocal);
    // Starts as the local title; the resolver gets its address and can replace it.
    std::optional<std::string> title = titleFromSelectedCalendarIdentifiers(localSelection);
    ResolveConflictStr(titleFromSelectedCalendarIdentifiers(baseSelection),
                       titleFromSelectedCalendarIdentifiers(versionSelection), &title);

    const bool merged = ZKTreeItem::mergeWithTo(version, local, option);
    // Must follow the generic merge, which would otherwise have the last word on this key.
    localSettings->setSyncedCaledarID(calendarIdentifiersStringWithIDSArray(ids, *title));
    return merged;
}
