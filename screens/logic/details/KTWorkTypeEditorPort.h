#pragma once

#include <functional>
#include <memory>

class KTWorkType;

// The work-type editor window as the detail editor uses it: it edits one work type and answers
// Save or Cancel.
class KTWorkTypeEditorPort {
  public:
    virtual ~KTWorkTypeEditorPort() = default;
    // Shows the editor for the type; `finished` receives whether the user saved.
    virtual void editWorkType(const std::shared_ptr<KTWorkType>& workType,
                              std::function<void(bool saved)> finished) = 0;
};
