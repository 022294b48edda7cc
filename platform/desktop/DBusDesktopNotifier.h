#pragma once

#include "DesktopNotifier.h"

// Notifications through the session bus's org.freedesktop.Notifications service. The call does not
// wait for the service; without one the message is dropped (logged once).
class DBusDesktopNotifier : public DesktopNotifier {
  public:
    void notify(const std::string& title, const std::string& text) override;

  private:
    bool reportedMissing_ = false;
};
