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
    // A renewed copy is an ordinary task and shows the title the user gives it.
    return isDefaultTask() ? Bundle::main().localizedString("Other") : title();
}
