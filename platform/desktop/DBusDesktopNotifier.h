#pragma once

#include "platform/foundation/DesktopNotifier.h"

#include <QObject>
#include <cstdint>
#include <vector>

// Notifications through the session bus's org.freedesktop.Notifications service. The call does not
// wait for the service; without one the message is dropped (logged once). The service's ids of
// the messages shown are kept until they are closed.
class DBusDesktopNotifier : public DesktopNotifier {
  public:
    void notify(const std::string& title, const std::string& text) override;
    void closeAll() override;

  private:
    void close(std::uint32_t id);

    bool reportedMissing_ = false;
    std::vector<std::uint32_t> shown_;
    // Counts closeAll calls: a message whose id arrives after one is closed at once.
    std::uint64_t closings_ = 0;
    QObject replies_; // the context of the reply handlers, so none outlives this object
};
