#include "KTDefaultTask.h"

#include "Bundle.h"

namespace {
[[maybe_unused]] const ZKTreeItemClass& registered = KTDefaultTask::treeItemClass();
} // namespace

const ZKTreeItemClass& KTDefaultTask::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KTDefaultTask>("KTDefaultTask", KTTask::treeItemClass())
            .defaultId("KTDefaultTask")
            .define();
    return c;
}

void KTDefaultTask::setDefaultValues() {
    KTTask::setDefaultValues();
    setIsSyncingWithPomodoro(true);
}

std::string KTDefaultTask::localizedTitle() const {
    return Bundle::main().localizedString("Other");
}
