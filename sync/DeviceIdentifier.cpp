/*
 * Reads the identifier from the standard defaults or makes and saves one, holding one lock across
 * both steps.
 */
#include "sync/DeviceIdentifier.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZKFunctions.h"

#include <mutex>

std::string deviceIdentifier() {
    // Two first callers on different threads must not make two identifiers.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    UserDefaults& defaults = UserDefaults::standard();
    if (auto stored = defaults.stringForKey("zkutdi"); stored && !stored->empty()) return *stored;
    std::string made = generateUuid();
    // An empty result is returned but not stored, so the next call tries again.
    if (!made.empty()) {
        defaults.setObjectForKey(made, "zkutdi");
        defaults.synchronize();
    }
    return made;
}
