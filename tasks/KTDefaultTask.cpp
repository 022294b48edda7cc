#include "tasks/KTDefaultTask.h"

#include "platform/foundation/Bundle.h"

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
