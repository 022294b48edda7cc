#include "tasks/KTApplicationContext.h"

#include <atomic>
#include <thread>

namespace {
std::atomic<KTApplicationContext*> sharedContext{nullptr};
std::atomic<std::thread::id> contextThread{};
} // namespace

KTApplicationContext* KTApplicationContext::shared() {
    // Trees built on a background queue (a load) must not reach into the running model.
    if (std::this_thread::get_id() != contextThread.load()) return nullptr;
    return sharedContext.load();
}

void KTApplicationContext::setShared(KTApplicationContext* context) {
    contextThread.store(std::this_thread::get_id());
    sharedContext.store(context);
}
