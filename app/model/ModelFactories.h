#pragma once

#include "shell/KTRootController.h"

#include <string>

class UserDefaults;

// The persisted root and the sync engine that keeps it in `documentsFolder`, with its numbers in
// `defaults` (which must outlive every storage made).
KTRootController::Factories makeModelFactories(std::string documentsFolder, UserDefaults& defaults);
