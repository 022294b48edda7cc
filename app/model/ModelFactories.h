#pragma once

#include "shell/KTRootController.h"

#include <memory>
#include <string>

class KeyValueStore;
class UserDefaults;
class ZKAWSStorage;

// The persisted root and the sync engine that keeps it in `documentsFolder`, with its numbers in
// `defaults` (which must outlive every storage made). With an account client the engine syncs
// through the cloud server side while an account is logged in (`keyValueStore`, which must outlive
// it too, learns of each upload); without one it keeps the data locally only.
KTRootController::Factories makeModelFactories(std::string documentsFolder, UserDefaults& defaults,
                                               std::shared_ptr<ZKAWSStorage> account = nullptr,
                                               KeyValueStore* keyValueStore = nullptr);
