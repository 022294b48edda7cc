/*
 * Supplies the two functions with which the root controller makes its model and its storage.
 * Nothing is built until they are called, and each call makes a new object.
 */
#include "app/model/ModelFactories.h"

#include "app/model/LocalDataRootModel.h"
#include "app/model/LocalOnlyServerSide.h"
#include "app/model/NetworkSyncStorage.h"
#include "sync/KTTreeItemNetworkStorage.h"

KTRootController::Factories makeModelFactories(std::string documentsFolder, UserDefaults& defaults,
                                               std::shared_ptr<ZKAWSStorage> account,
                                               KeyValueStore* keyValueStore) {
    // The storage function keeps its own folder string and a share of the account, but only refers
    // to the defaults and the key-value store.
    return {[] { return std::make_unique<LocalDataRootModel>(); },
            [folder = std::move(documentsFolder), &defaults, account,
             keyValueStore]() -> std::unique_ptr<KTSyncStorage> {
                // Cloud sync needs both: an account without a key-value store gets the local-only
                // storage as well.
                if (account && keyValueStore)
                    return std::make_unique<NetworkSyncStorage>(std::make_unique<KTTreeItemNetworkStorage>(
                        folder, defaults, account, *keyValueStore));
                return std::make_unique<NetworkSyncStorage>(folder, defaults,
                                                            std::make_unique<LocalOnlyServerSide>(defaults),
                                                            KTLocalDataTreeItem::treeItemClass());
            }};
}
