#pragma once

#include "shell/KTRootModel.h"
#include "tasks/KTLocalDataTreeItem.h"

#include <memory>

class KTTasksList;

// The persisted root as the shell uses it. The task list is looked up on every call, since a load
// may replace the root's children.
class LocalDataRootModel final : public KTRootModel, public KTLocalDataTreeItemDataSource {
  public:
    LocalDataRootModel();
    ~LocalDataRootModel() override;

    std::shared_ptr<ZKTreeItem> item() const override { return root_; }
    KTAppSettings* settings() const override;
    HVAppSettings* hvSettings() const override;
    KTTasksListModel* tasksList() const override;
    bool shouldSaveForWidgetsSyncPropertyValueChange(ZKTreeItem& item, const std::string& key, const Value&,
                                                     const Value&) const override;
    void setDataSource(KTRootModelDataSource* dataSource) override;

    std::optional<std::string> localDataTreeItem_searchString(const KTLocalDataTreeItem&) override;

  private:
    class TasksList;

    std::shared_ptr<KTLocalDataTreeItem> root_;
    std::unique_ptr<TasksList> tasksList_;
    KTRootModelDataSource* dataSource_ = nullptr;
};
