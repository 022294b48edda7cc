#pragma once

#include "ShellPorts.h"

class UserNotificationCenter;

// The Qt application and the desktop around it; the planned notifications are those of the given
// centre.
class QtApplicationPort : public ApplicationPort {
  public:
    explicit QtApplicationPort(UserNotificationCenter& notifications) : notifications_(notifications) {}

    void activate() override;
    void terminate() override;
    void openExternalUrl(const std::string& url) override;
    void removeScheduledNotifications() override;

  private:
    UserNotificationCenter& notifications_;
};
