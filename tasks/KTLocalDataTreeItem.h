#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemConvertationToNSDictionaryOption.h"
#include "model/ZKTreeItemDictionary.h"
#include "tasks/KTLocalDataTreeItemDataSource.h"
#include "tasks/KTTasksListCallBack.h"

#include <cstdint>
#include <memory>
#include <string>

class HVAppSettings;
class HVFilterTemplateManager;
class KTAppSettings;
class KTTasksList;

// The one persisted root of the user's data: HVAppSettings, KTAppSettings, KTTasksList and
// HVFilterTemplateManager, in this order. It recognises every stored layout and reads it with the
// matching options, answers the task list's call-backs, mirrors new and deleted tags into the
// filter templates and tells the sync engine whether the user changed anything since a base.
//
// Stored data whose layout it cannot read raises ZKTreeItem_Exception_ConfigurationFailed before any data
// changes, so that the loader keeps the file; so does a stored root that lacks the settings, the task
// list or one of the list's two containers.
class KTLocalDataTreeItem : public ZKTreeItem, public KTTasksListCallBack {
  public:
    static constexpr std::int64_t kUnknownVersion = INT64_MAX;

    explicit KTLocalDataTreeItem(Creation c);
    ~KTLocalDataTreeItem() override;
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override;

    // ---- Storage versions -----------------------------------------------------------------------
    // The layout of a stored root dictionary (none: the current one). Throws ("No version") for
    // children that match no layout.
    static std::int64_t dictionaryVersion(const Value& dictionary);
    static ZKTreeItemConvertationToNSDictionaryOption
    configurationOptionWithDictionary(const Value& dictionary,
                                      const ZKTreeItemConvertationToNSDictionaryOption& defaultOption);
    static std::shared_ptr<KTLocalDataTreeItem>
    itemWithDictionary(const Value& dictionary,
                       const ZKTreeItemConvertationToNSDictionaryOption& options = {});
    void configureWithDictionary(const Value& dictionary,
                                 const ZKTreeItemConvertationToNSDictionaryOption& options) override;
    void treeItemDidConfigure() override;
    // The archive, stamped with the current version first.
    ZKTreeItemDictionary::DataResult toNSData();

    // ---- Children -------------------------------------------------------------------------------
    std::shared_ptr<KTAppSettings> settings() const;
    // Made and added when missing.
    std::shared_ptr<HVAppSettings> hvSettings();
    std::shared_ptr<KTTasksList> tasksList() const;
    std::shared_ptr<HVFilterTemplateManager> filterTemplateManager() const;

    KTLocalDataTreeItemDataSource* dataSource() const { return dataSource_; }
    void setDataSource(KTLocalDataTreeItemDataSource* source) { dataSource_ = source; }
    std::int64_t versionNumber() const { return versionNumber_; }
    void setVersionNumber(std::int64_t version);

    // ---- Sync support ---------------------------------------------------------------------------
    bool hasUserActionAfterBaseVersion(const ZKTreeItem* base) const override;
    // False only for the idle timer's "startTimeStamp".
    static bool shouldSaveForWidgetsSyncPropertyValueChange(const ZKTreeItem* item, const std::string& key);

    // ---- Task list call-backs -------------------------------------------------------------------
    std::optional<std::string> searchString() override;
    bool tasksListShouldHideOther(const KTTasksList&) override;
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings().get(); }
    void tasksListTasksArrayWasAutomaticallyMovedToUrgent(
        const KTTasksList&, const std::vector<std::shared_ptr<KTTask>>& tasks) override;

    // ---- Events ---------------------------------------------------------------------------------
    void treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) override;
    void treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type) override;
    void treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item, const std::string& key,
                                                              const Value& oldValue,
                                                              const Value& newValue) override;

  private:
    template <class T> std::shared_ptr<T> child() const;
    template <class T> void addLoadedChild();
    // Whether an event goes on; mirrors a global tag's arrival or removal into the templates.
    bool handleStructuralEvent(ZKTreeItem* item, ZKTreeItem* parent, ZKTreeItemEventType type);

    KTLocalDataTreeItemDataSource* dataSource_ = nullptr;
    std::int64_t versionNumber_ = 0;
};
