/*
 * Answers each lookup by walking down from the root controller: root() finds the persisted root,
 * and the other getters step from it, or from tasksList(), to the object asked for. A null at one
 * step is passed on as null, so callers check only the final answer.
 */
#include "app/model/KTAppModel.h"

#include "shell/KTRootController.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tasks/KTTasksList.h"

std::shared_ptr<KTLocalDataTreeItem> KTAppModel::root() const {
    auto controller = controller_.lock();
    // The tree made before the first load is no one's data: the loaded copy takes its place.
    auto* model = controller && !controller->isModelLoading() ? controller->mainItem() : nullptr;
    // A root of another class fails the cast and comes out as null.
    return model ? std::dynamic_pointer_cast<KTLocalDataTreeItem>(model->item()) : nullptr;
}

std::shared_ptr<KTTasksList> KTAppModel::tasksList() const {
    auto item = root();
    return item ? item->tasksList() : nullptr;
}

std::shared_ptr<KTAppSettings> KTAppModel::appSettings() const {
    auto item = root();
    return item ? item->settings() : nullptr;
}

std::shared_ptr<HVFilterObject> KTAppModel::filterObject() const {
    auto list = tasksList();
    return list ? list->tasksContainer()->filterObject() : nullptr;
}

std::shared_ptr<HVAppSettings> KTAppModel::hvSettings() const {
    auto item = root();
    return item ? item->hvSettings() : nullptr;
}

std::shared_ptr<HVTagsContainer> KTAppModel::tagsContainer() const {
    auto list = tasksList();
    return list ? list->tagsContainer() : nullptr;
}
