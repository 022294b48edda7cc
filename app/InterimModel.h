#pragma once

// Stand-ins for the parts of the application around the root controller that are not built yet.

#include "shell/KTShellServices.h"

#include <optional>

// The neighbours that are not built yet: they do nothing (the widget reload only remembers when
// it was asked for).
struct InterimNeighbours : KTGroupSharePort, KTWidgetReloadPort, KTMakerServicesPort {
    void syncLocalDataStorage(const std::shared_ptr<ZKTreeItem>&) override {}
    void syncLocalDataStorageNow(const std::shared_ptr<ZKTreeItem>&) override {}
    void dataLoadedFromServer(const std::shared_ptr<ZKTreeItem>&) override {}
    void reloadAllWidgets() override;
    std::optional<double> latestReloadInit() const override { return latestReload; }
    void offerToRateAtPoint(int) override {}
    void configureRatePrompt() override {}
    void trackPublicInfo() override {}
    void configureNewsCenter() override {}
    void checkNewsUpdates() override {}
    bool tryOpenNewsCenterWithNotification(const Value&) override { return false; }

    std::optional<double> latestReload;
};
