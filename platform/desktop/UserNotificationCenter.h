#pragma once

#include "platform/foundation/DesktopNotifier.h"
#include "platform/foundation/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Notifications planned for a time: each waits on the main Scheduler and, when its time comes,
// is shown through the notifier if the presentation check (asked then, not when planned) agrees.
// Removing takes back the planned ones; shown ones stay on the desktop. Main thread only.
class UserNotificationCenter {
  public:
    struct Notification {
        std::string title;
        std::string informativeText;
        double deliveryDate = 0; // seconds since 1970; a past date shows at once
    };
    // Whether a notification due now is shown.
    using PresentationCheck = std::function<bool(const Notification&)>;

    explicit UserNotificationCenter(DesktopNotifier& notifier);
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // An empty check shows every notification.
    void setPresentationCheck(PresentationCheck check) { check_ = std::move(check); }
    void scheduleNotification(const Notification& notification);
    void removeAllScheduledNotifications();
    // Takes the shown ones off the desktop.
    void removeAllDeliveredNotifications() { notifier_.closeAll(); }
    std::size_t scheduledCount() const { return scheduled_.size(); }

  private:
    void deliver(std::uint64_t id);

    DesktopNotifier& notifier_;
    PresentationCheck check_;
    struct Planned {
        std::uint64_t id;
        Notification notification;
        CancelHandle handle;
    };
    std::vector<Planned> scheduled_;
    std::uint64_t lastId_ = 0;
};
