/*
 * Keeps planned notifications in a list and gives the scheduler a delayed task that carries only
 * an id. When the task runs, deliver() looks the id up, takes the entry out and passes it to the
 * notifier if the check allows.
 */
#include "platform/desktop/UserNotificationCenter.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

UserNotificationCenter::UserNotificationCenter(DesktopNotifier& notifier) : notifier_(notifier) {}

UserNotificationCenter::~UserNotificationCenter() {
    removeAllScheduledNotifications();
}

void UserNotificationCenter::scheduleNotification(const Notification& notification) {
    // Due at 100 with the clock at 130 gives -30, raised to 0.
    const double delay = std::max(0.0, notification.deliveryDate - Clock::now());
    const std::uint64_t id = ++lastId_;
    // Cancelled when removed (also by the destructor), so the task never reaches a gone centre.
    CancelHandle handle = Scheduler::main().postDelayed(delay, [this, id] { deliver(id); });
    scheduled_.push_back({id, notification, handle});
}

void UserNotificationCenter::deliver(std::uint64_t id) {
    const auto found =
        std::find_if(scheduled_.begin(), scheduled_.end(), [id](const Planned& p) { return p.id == id; });
    if (found == scheduled_.end()) return;
    // Copied and erased before the check runs: the check may schedule or remove notifications,
    // which would invalidate the iterator.
    const Notification notification = found->notification;
    scheduled_.erase(found);
    if (check_ && !check_(notification)) return;
    notifier_.notify(notification.title, notification.informativeText);
}

void UserNotificationCenter::removeAllScheduledNotifications() {
    for (const auto& planned : scheduled_)
        planned.handle.cancel();
    scheduled_.clear();
}
