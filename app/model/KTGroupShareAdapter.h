#pragma once

#include "shell/KTShellServices.h"

// The shell's share and widget-reload ports on the app-group share (KTExtentionsSyncManager) and
// WidgetKitHelper. A root that is not the persisted root class is not shared.
class KTGroupShareAdapter : public KTGroupSharePort, public KTWidgetReloadPort {
  public:
    void syncLocalDataStorage(const std::shared_ptr<ZKTreeItem>& root) override;
    void syncLocalDataStorageNow(const std::shared_ptr<ZKTreeItem>& root) override;
    void dataLoadedFromServer(const std::shared_ptr<ZKTreeItem>& root) override;
    void reloadAllWidgets() override;
    std::optional<double> latestReloadInit() const override;
};
