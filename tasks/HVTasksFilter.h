#pragma once

#include "ZKFilterProtocol.h"

#include <optional>
#include <string>

// Passes the tasks with exactly these three flags whose title or note contains the text (ignoring
// case; no text, no condition). Not stored.
class HVTasksFilter : public ZKFilterProtocol {
  public:
    std::optional<std::string> string;
    bool isUrgent = false;
    bool isImportant = false;
    bool isInbox = false;
};
