/*
 * Holds a bare pointer without owning it: the pasteboard must outlive its use here.
 */
#include "platform/foundation/Pasteboard.h"

#include <atomic>

namespace {
std::atomic<Pasteboard*> sharedPasteboard{nullptr};
} // namespace

Pasteboard* Pasteboard::shared() {
    return sharedPasteboard.load();
}

void Pasteboard::setShared(Pasteboard* pasteboard) {
    sharedPasteboard.store(pasteboard);
}
