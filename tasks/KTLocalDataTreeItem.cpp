/*
 * Holds the root of the stored data: it works out which layout a dictionary has, builds the tree
 * from it and links the parts at run time. Reading goes from dictionaryVersion through
 * configurationOptionWithDictionary to configureWithDictionary, which adds absent optional parts
 * and throws when a required one is missing. The task list is given a plain pointer to the root as
 * its call-back, so that pointer is set on construction, set again after configuring and cleared
 * on destruction. Events from below pass through here, where tag changes reach the filter
 * templates and settings changes reset what the task list has cached.
 */
#include "tasks/KTLocalDataTreeItem.h"

#include "model/StorageNames.h"
#include "model/ZKTreeItemConfigurationFailed.h"
#include "settings/HVAppSettings.h"
#include "settings/KTAppSettings.h"
#include "tasks/HVFilterTemplateManager.h"
#include "tasks/HVTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/KTTasksList.h"
#include "timer/KTPomodoroTimer.h"

#include <algorithm>
#include <vector>

namespace {

using Options = ZKTreeItemConvertationToNSDictionaryOption;

const char* const kFirstLayout = "Pomodoro_StorageVersion-1.0";
const char* const kSecondLayout = "Pomodoro_StorageVersion-2.0";
const char* const kEarlyRootLayout = "Pomodoro_StorageVersion-s-1.0";

// The reading options' name of each storage version that has its own.
const char* layoutName(std::int64_t version) {
    switch (version) {
    case 1:
        return kFirstLayout;
    case 2:
        return kSecondLayout;
    case 3:
        return "Pomodoro_StorageVersion-3.0";
    case 4:
        return "Pomodoro_StorageVersion-4.0";
    case 5:
        return "Pomodoro_StorageVersion-5.0";
    case 10:
        return kEarlyRootLayout;
    default:
        return nullptr;
    }
}

// Runs on the chosen options before a tree is built or configured, so a refused dictionary has
// changed nothing.
void refuseUnreadableLayout(const Options& options) {
    if (options.optionName() == kEarlyRootLayout)
        throw ZKTreeItem_Exception_ConfigurationFailed(std::string("Unreadable storage layout ") +
                                                       kEarlyRootLayout);
}
} // namespace

namespace {

// A root without a version tells its layout by its children, and the first layout's task list
// reads its stored children itself.
bool readsStoredChildren(const Value& ownValues) {
    const Value& version = ownValues["versionNumber"];
    // This compares pointers, not text. It holds because layoutName returns kFirstLayout itself
    // for version 1; returning an equal literal there could break it.
    return version.isNone() || layoutName(version.toInt64()) == kFirstLayout;
}

} // namespace

const ZKTreeItemClass& KTLocalDataTreeItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTLocalDataTreeItem>("KTLocalDataTreeItem", ZKTreeItem::treeItemClass())
            .key("versionNumber", &KTLocalDataTreeItem::versionNumber, &KTLocalDataTreeItem::setVersionNumber)
            .defaultId("KTLocalDataTreeItem")
            .readsStoredChildrenWhen(readsStoredChildren)
            .define();
    return c;
}

KTLocalDataTreeItem::KTLocalDataTreeItem(Creation c) : ZKTreeItem(c) {
    setNeedsReloading(false);
    setIsGroup(true);
    // The parts are added while the root counts as loading, because handleStructuralEvent drops
    // events in that state. Building the defaults is therefore not passed on as a change.
    beginLoading();
    addLoadedChild<HVAppSettings>();
    addLoadedChild<KTAppSettings>();
    addLoadedChild<KTTasksList>();
    addLoadedChild<HVFilterTemplateManager>();
    endLoading();
    // Has to follow the additions, since tasksList() finds the list among the children.
    tasksList()->setCallBack(this);
}

// Others may still hold the list through a shared pointer after the root is gone, so its pointer
// back is cleared. The children can still be reached here because the base class is destroyed
// after this body.
KTLocalDataTreeItem::~KTLocalDataTreeItem() {
    if (auto list = tasksList()) list->setCallBack(nullptr);
}

// Finds a part by the default id of its class, so T must have one. The result is null when no
// child has that id or when the child that has it is of another class.
template <class T> std::shared_ptr<T> KTLocalDataTreeItem::child() const {
    return std::dynamic_pointer_cast<T>(childWithId(*T::treeItemClass().defaultId()));
}

template <class T> void KTLocalDataTreeItem::addLoadedChild() {
    auto item = create<T>();
    item->setNeedsReloading(false);
    addChild(item);
}

void KTLocalDataTreeItem::setDefaultValues() {
    ZKTreeItem::setDefaultValues();
    setVersionNumber(StorageNames::kCurrentVersion);
}

void KTLocalDataTreeItem::setVersionNumber(std::int64_t version) {
    storeProperty("versionNumber", versionNumber_, version);
}

// ---- Storage versions -------------------------------------------------------------------------------

std::int64_t KTLocalDataTreeItem::dictionaryVersion(const Value& dictionary) {
    if (dictionary.isNone()) return StorageNames::kCurrentVersion;
    // A stored number is taken as it stands, even one without a layout name; the children are
    // examined only when it is absent.
    if (const Value& version = dictionary["versionNumber"]; !version.isNone()) return version.toInt64();
    const Value& children = dictionary["children"];
    // Without a version and a child list there is nothing to judge by. The unknown value has no
    // layout name, so the caller's options will apply.
    if (!children.isArray()) return kUnknownVersion;
    std::vector<std::string> ids;
    // Children without a text id are skipped, so they neither match a rule nor cause the exception
    // below.
    for (const Value& child : children.array())
        if (child["id"].isText()) ids.push_back(child["id"].text());
    auto has = [&](std::initializer_list<const char*> wanted) {
        return std::all_of(wanted.begin(), wanted.end(), [&](const char* id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        });
    };
    const std::string& className = dictionary["className"].text();
    const bool own = className == treeItemClass().name();
    // First match wins: the third layout's ids include the second's.
    struct Rule {
        std::initializer_list<const char*> ids;
        bool ownClass;
        std::int64_t version;
    };
    // For example, KTTasksList, settings and HVAppSettings in a root of this class fail the first
    // rule, which wants HVFilterTemplateManager, and match the second, giving 3. If the third rule
    // came earlier, the same root would be read as version 2. The last two rules want the same ids
    // and are told apart by the class name alone.
    static const Rule rules[] = {{{"HVFilterTemplateManager"}, true, 4},
                                 {{"KTTasksList", "settings", "HVAppSettings"}, true, 3},
                                 {{"KTTasksList", "settings"}, true, 2},
                                 {{"settings", "tasksList"}, false, 1},
                                 {{"settings", "tasksList"}, true, 10}};
    // Extra children do not prevent a match. Where ownClass is false, the class name must be
    // exactly ZKTreeItem; another foreign name does not do.
    for (const Rule& rule : rules)
        if (has(rule.ids) && (rule.ownClass ? own : className == "ZKTreeItem")) return rule.version;
    // Ids that fit no rule mean a layout this code cannot name, so reading stops. With no ids at
    // all the root counts as version 3.
    if (!ids.empty()) throw ZKTreeItem_Exception_ConfigurationFailed("No version");
    return 3;
}

Options KTLocalDataTreeItem::configurationOptionWithDictionary(const Value& dictionary,
                                                               const Options& defaultOption) {
    // A version such as 6, or kUnknownVersion, has no name and leaves the caller's options in
    // force.
    const char* name = layoutName(dictionaryVersion(dictionary));
    return name ? Options(name, true, true, true, true, true) : defaultOption;
}

std::shared_ptr<KTLocalDataTreeItem> KTLocalDataTreeItem::itemWithDictionary(const Value& dictionary,
                                                                             const Options& options) {
    const Options chosen = configurationOptionWithDictionary(dictionary, options);
    refuseUnreadableLayout(chosen);
    if (chosen.optionName() == kFirstLayout) {
        // The first layout names a plain tree item as its class.
        auto root = create<KTLocalDataTreeItem>();
        root->configureWithDictionary(dictionary, chosen);
        return root;
    }
    // The cast gives null when the dictionary produced an item of another class, so callers have
    // to test the result.
    return std::dynamic_pointer_cast<KTLocalDataTreeItem>(
        ZKTreeItemDictionary::itemWithDictionary(dictionary, chosen, treeItemClass()));
}

void KTLocalDataTreeItem::configureWithDictionary(const Value& dictionary, const Options& options) {
    // The layout is worked out again because this method can be called without itemWithDictionary;
    // the refusal then holds on both paths.
    const Options chosen = configurationOptionWithDictionary(dictionary, options);
    refuseUnreadableLayout(chosen);
    ZKTreeItem::configureWithDictionary(dictionary, chosen);
    if (options.optionName() == kSecondLayout || options.optionName() == kFirstLayout)
        if (!child<HVAppSettings>()) addLoadedChild<HVAppSettings>();
    // A root recognised by its children as version 2 or 3 has no stored templates, so it starts
    // with a default manager.
    if (!filterTemplateManager()) addLoadedChild<HVFilterTemplateManager>();
    // Damage that still parses can drop a whole part; a root without it would save the loss over
    // the file it came from.
    if (!settings() || !tasksList() || !tasksList()->tasksContainer() || !tasksList()->pomodorosContainer())
        throw ZKTreeItem_Exception_ConfigurationFailed("The settings, the task list or its containers are missing");
}

void KTLocalDataTreeItem::treeItemDidConfigure() {
    // The list found after configuring need not be the object the constructor registered with, so
    // the call-back is set again, before the base class hears that configuring is done.
    if (auto list = tasksList()) list->setCallBack(this);
    ZKTreeItem::treeItemDidConfigure();
}

ZKTreeItemDictionary::DataResult KTLocalDataTreeItem::toNSData() {
    // A root read from an older layout still carries the old number. Left in place, it would make
    // the next load choose the old reading options for newly written data.
    setVersionNumber(StorageNames::kCurrentVersion);
    return ZKTreeItemDictionary::toNSData(*this);
}

// ---- Children ---------------------------------------------------------------------------------------

std::shared_ptr<KTAppSettings> KTLocalDataTreeItem::settings() const {
    return child<KTAppSettings>();
}

std::shared_ptr<HVAppSettings> KTLocalDataTreeItem::hvSettings() {
    // May add a child, which is why this getter is not const; hasUserActionAfterBaseVersion looks
    // the child up directly and so leaves the tree as it is.
    if (!child<HVAppSettings>()) addLoadedChild<HVAppSettings>();
    return child<HVAppSettings>();
}

std::shared_ptr<KTTasksList> KTLocalDataTreeItem::tasksList() const {
    return child<KTTasksList>();
}

std::shared_ptr<HVFilterTemplateManager> KTLocalDataTreeItem::filterTemplateManager() const {
    return child<HVFilterTemplateManager>();
}

// ---- Sync support -----------------------------------------------------------------------------------

bool KTLocalDataTreeItem::hasUserActionAfterBaseVersion(const ZKTreeItem* base) const {
    auto* baseRoot = dynamic_cast<const KTLocalDataTreeItem*>(base);
    // With no base of this class there is nothing to compare with, so the data counts as changed.
    if (!baseRoot) return true;
    auto differ = [](const ZKTreeItemPtr& mine, const ZKTreeItemPtr& theirs) {
        // If either side is null, the pointers are compared: two nulls are equal, one null is a
        // difference. Contents are compared only when both exist.
        return !mine || !theirs ? mine != theirs : !mine->isEqual(*theirs);
    };
    auto mySettings = settings();
    auto baseSettings = baseRoot->settings();
    // The settings decide for themselves what counts as a user action, while the two parts below
    // are compared as wholes. Settings present on one side only also count as a change.
    if (mySettings && baseSettings ? mySettings->hasUserActionAfterBaseVersion(baseSettings.get())
                                   : mySettings != baseSettings)
        return true;
    if (differ(child<HVAppSettings>(), baseRoot->child<HVAppSettings>())) return true;
    if (differ(filterTemplateManager(), baseRoot->filterTemplateManager())) return true;
    auto list = tasksList();
    // A missing list counts as changed; otherwise the list gives the final answer.
    return !list || list->hasUserActionAfterBaseVersion(baseRoot->tasksList().get());
}

bool KTLocalDataTreeItem::shouldSaveForWidgetsSyncPropertyValueChange(const ZKTreeItem* item,
                                                                      const std::string& key) {
    auto* timer = dynamic_cast<const KTPomodoroTimer*>(item);
    return !(timer && key == "startTimeStamp" && timer->completionState() == 0);
}

// ---- Task list call-backs ---------------------------------------------------------------------------

std::optional<std::string> KTLocalDataTreeItem::searchString() {
    return dataSource_ ? dataSource_->localDataTreeItem_searchString(*this) : std::nullopt;
}

bool KTLocalDataTreeItem::tasksListShouldHideOther(const KTTasksList&) {
    auto appSettings = settings();
    // Without settings nothing is hidden.
    return appSettings && !appSettings->isDefaultTaskVisible();
}

void KTLocalDataTreeItem::tasksListTasksArrayWasAutomaticallyMovedToUrgent(
    const KTTasksList&, const std::vector<std::shared_ptr<KTTask>>& tasks) {
    if (dataSource_ && dataSource_->respondsToTasksArrayWasAutomaticallyMovedToUrgent())
        dataSource_->localDataTreeItemTasksArrayWasAutomaticallyMovedToUrgent(*this, tasks);
}

// ---- Events -----------------------------------------------------------------------------------------

bool KTLocalDataTreeItem::handleStructuralEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                                ZKTreeItemEventType type) {
    // False stops the event at the root, so nothing above it hears of changes made while loading
    // or while notifications are off, and the templates are not touched either.
    if (!item || isLoading() || !sendChangesNotifications()) return false;
    // Only the global tag list: the filter's excluded tags and the templates' own tags are HVTags too.
    auto* tag = dynamic_cast<HVTag*>(item);
    auto manager = filterTemplateManager();
    // The parent decides whether a tag is a global one. It comes as an argument because
    // treeItemWithParentDidEvent names it explicitly, while treeItemDidEvent can only ask the item
    // itself.
    if (tag && manager && dynamic_cast<HVTagsContainer*>(parent)) {
        if (type == ZKTreeItemEventType::ChildDeleted) {
            manager->removeTagWithTitle(tag->title());
        } else if (type == ZKTreeItemEventType::ChildAdded) {
            // The manager is silenced while it takes over the new tag, so the copy does not raise
            // change notifications of its own. Its earlier setting is put back instead of true,
            // since it may already have been silent.
            const bool sends = manager->sendChangesNotifications();
            manager->setSendChangesNotifications(false);
            manager->addTagWithTitle(tag->title());
            manager->setSendChangesNotifications(sends);
        }
    }
    return true;
}

void KTLocalDataTreeItem::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    if (handleStructuralEvent(item, item ? item->parent() : nullptr, type))
        ZKTreeItem::treeItemDidEvent(item, type);
}

void KTLocalDataTreeItem::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                                     ZKTreeItemEventType type) {
    if (handleStructuralEvent(item, parent, type)) ZKTreeItem::treeItemWithParentDidEvent(item, parent, type);
}

void KTLocalDataTreeItem::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                               const std::string& key,
                                                                               const Value& oldValue,
                                                                               const Value& newValue) {
    if (dynamic_cast<KTAppSettings*>(item)) {
        // Both values feed results the list has already computed: the visibility of "Other"
        // affects its cached lists, the number of intervals in a period its round index. The
        // change is passed on to the base class in either case.
        if (auto list = tasksList()) {
            if (key == "isDefaultTaskVisible") list->clearCahedListsWithOther();
            if (key == "pomodorosInPeriodCount") list->resetRoundIndex();
        }
    }
    ZKTreeItem::treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
}
