#pragma once

#include "ShellPorts.h"

// The Qt application and the desktop around it. Scheduled notifications are not made yet, so
// there are none to remove.
class QtApplicationPort : public ApplicationPort {
  public:
    void activate() override;
    void terminate() override;
    void openExternalUrl(const std::string& url) override;
    void removeScheduledNotifications() override {}
};
