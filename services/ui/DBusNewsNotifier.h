#pragma once

#include "services/ZKNewsCenterPorts.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The news notification as a desktop notification over the session bus. Its body is escaped (the
// servers read markup); activating it hands the news identifier to `activated`, which the
// application points at ZKNewsCenter::tryOpenNewsCenterWithNotification. Only the notification
// service's own signals count. Without a bus the notification is logged and dropped.
class DBusNewsNotifier : public QObject, public ZKNewsNotificationPort {
    Q_OBJECT

  public:
    explicit DBusNewsNotifier(std::function<void(const std::string& identifier)> activated,
                              QObject* parent = nullptr);

    void deliverNotification(const std::string& identifier, const std::string& title,
                             const std::string& informativeText) override;

  private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

  private:
    std::function<void(const std::string&)> activated_;
    // The service's ids of the notifications shown, with their news identifiers.
    std::map<std::uint32_t, std::string> shown_;
};
