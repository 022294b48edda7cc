#pragma once

#include <functional>
#include <memory>

class KTWorkType;

// The work-type editor, as the settings screen and the detail editor use it. `ended` runs exactly
// once: true after Save, false for every other way the editor closes (Cancel, Escape, its window
// closed, the editor opened again or gone).
class KTWorkTypeEditorPort {
  public:
    virtual ~KTWorkTypeEditorPort() = default;
    virtual void openWorkType(const std::shared_ptr<KTWorkType>& workType,
                              std::function<void(bool saved)> ended) = 0;
};
