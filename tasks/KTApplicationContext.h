#pragma once

#include <memory>

class HVAppSettings;
class HVTagsContainer;

// What the task model asks of the running application: the objects the application delegate
// holds. The application sets the shared context once its model exists; tests set a fake. Every
// answer is null while there is no context or the application has no such object yet.
class KTApplicationContext {
  public:
    virtual ~KTApplicationContext() = default;

    // The model's second settings object (the defaults of new tasks).
    virtual std::shared_ptr<HVAppSettings> hvSettings() const { return nullptr; }
    // The global tag list of the shown task list.
    virtual std::shared_ptr<HVTagsContainer> tagsContainer() const { return nullptr; }

    // The context of this process on the thread that set it (the main thread); null until set and
    // on every other thread.
    static KTApplicationContext* shared();
    static void setShared(KTApplicationContext* context);
};
