#pragma once

#include <string>

// Shows a message in the desktop's notification area now. Main thread.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const std::string& title, const std::string& text) = 0;
    // Takes every message this notifier showed off the desktop.
    virtual void closeAll() = 0;
};
