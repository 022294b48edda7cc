/*
 * Makes the classes of the data tree known by calling each one's treeItemClass function once and
 * ignoring the result. The order of the list need not follow inheritance: a definition such as
 * ZKTreeItemWithTitle's asks for its base class while it is being built, so the base is defined
 * first. A further call returns the same static definition.
 */
#include "tasks/StoredClasses.h"

#include "model/ZKTimeInterval.h"
#include "model/ZKTreeItem.h"
#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "settings/KTScript.h"
#include "settings/KTScriptsManager.h"
#include "settings/KTUIColor.h"
#include "settings/KTUIColorSetsManager.h"
#include "settings/KTUIColorsManager.h"
#include "settings/KTWorkType.h"
#include "settings/KTWorkTypesManager.h"
#include "tasks/HVFilterObject.h"
#include "tasks/HVFilterTemplate.h"
#include "tasks/HVFilterTemplateManager.h"
#include "tasks/HVLinkForTag.h"
#include "tasks/HVNoTagsTag.h"
#include "tasks/HVReportFilter.h"
#include "tasks/HVTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTDefaultTask.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tasks/ZKTreeItemWithTitle.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTRoundManager.h"

// A new stored class needs both its header above and an entry in this list. The entries must share
// one function type, since the loop deduces a single type from the braces. A class must also
// declare its own treeItemClass: if it only inherits one, the entry still compiles but names the
// base class's function, and the new class is not registered by it.
void registerStoredClasses() {
    // Each class registers on its first use; naming it here is that use.
    for (auto cls : {&ZKTreeItem::treeItemClass,
                     &ZKTimeInterval::treeItemClass,
                     &ZKTreeItemWithTitle::treeItemClass,
                     &KTAppSettings::treeItemClass,
                     &HVAppSettings::treeItemClass,
                     &KTScript::treeItemClass,
                     &KTScriptsManager::treeItemClass,
                     &KTUIColor::treeItemClass,
                     &KTUIColorSetsManager::treeItemClass,
                     &KTUIColorsManager::treeItemClass,
                     &KTWorkType::treeItemClass,
                     &KTWorkTypesManager::treeItemClass,
                     &KTPomodoro::treeItemClass,
                     &KTPomodoroTimer::treeItemClass,
                     &KTPomodorosContainer::treeItemClass,
                     &KTRoundManager::treeItemClass,
                     &HVTag::treeItemClass,
                     &HVNoTagsTag::treeItemClass,
                     &HVLinkForTag::treeItemClass,
                     &HVTagsContainer::treeItemClass,
                     &HVFilterObject::treeItemClass,
                     &HVFilterTemplate::treeItemClass,
                     &HVFilterTemplateManager::treeItemClass,
                     &HVReportFilter::treeItemClass,
                     &KTTask::treeItemClass,
                     &KTDefaultTask::treeItemClass,
                     &KTTasksContainer::treeItemClass,
                     &KTTasksList::treeItemClass,
                     &KTLocalDataTreeItem::treeItemClass})
        cls();
}
