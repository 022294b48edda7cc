#include "app/model/ModelFactories.h"

#include "app/model/LocalDataRootModel.h"
#include "app/model/LocalOnlyServerSide.h"
#include "app/model/NetworkSyncStorage.h"

KTRootController::Factories makeModelFactories(std::string documentsFolder, UserDefaults& defaults) {
    return {[] { return std::make_unique<LocalDataRootModel>(); },
            [folder = std::move(documentsFolder), &defaults] {
                return std::make_unique<NetworkSyncStorage>(folder, defaults,
                                                            std::make_unique<LocalOnlyServerSide>(defaults),
                                                            KTLocalDataTreeItem::treeItemClass());
            }};
}
