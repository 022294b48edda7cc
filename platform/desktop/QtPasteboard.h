#pragma once

#include "platform/foundation/Pasteboard.h"

// The Pasteboard on the system clipboard (not the X11 selection).
class QtPasteboard : public Pasteboard {
  public:
    std::optional<std::string> string() const override;
};
