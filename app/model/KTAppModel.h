#pragma once

#include "tasks/KTApplicationContext.h"

#include <memory>

class HVFilterObject;
class KTAppSettings;
class KTLocalDataTreeItem;
class KTRootController;
class KTTasksList;

// The persisted model as the running application's real screens reach it: the root controller's
// root item and what hangs from it. Everything is looked up afresh on every call, since a load
// replaces the root's children: callers keep nothing they get here beyond the call. Every answer is
// null before a controller is set, until its model has loaded, once it is gone, and for a root of
// another kind (a test's fake).
//
// It is also the task model's application context (KTApplicationContext): the application makes
// it the shared one. Main thread only.
class KTAppModel final : public KTApplicationContext {
  public:
    // Held weakly: its model counts as gone as soon as the controller's destruction begins.
    void setController(std::weak_ptr<const KTRootController> controller) {
        controller_ = std::move(controller);
    }

    std::shared_ptr<KTLocalDataTreeItem> root() const;
    std::shared_ptr<KTTasksList> tasksList() const;
    std::shared_ptr<KTAppSettings> appSettings() const;
    // The task list's filter: the excluded tags and the due-date rule.
    std::shared_ptr<HVFilterObject> filterObject() const;

    // KTApplicationContext
    std::shared_ptr<HVAppSettings> hvSettings() const override;
    std::shared_ptr<HVTagsContainer> tagsContainer() const override;

  private:
    std::weak_ptr<const KTRootController> controller_;
};
