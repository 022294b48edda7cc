#include "tasks/KTApplicationContext.h"

#include <atomic>

namespace {
std::atomic<KTApplicationContext*> sharedContext{nullptr};
} // namespace

KTApplicationContext* KTApplicationContext::shared() {
    return sharedContext.load();
}

void KTApplicationContext::setShared(KTApplicationContext* context) {
    sharedContext.store(context);
}
