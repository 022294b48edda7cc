#pragma once

#include <string>

// Shows a message in the desktop's notification area now. Main thread.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const std::string& title, const std::string& text) = 0;
};
