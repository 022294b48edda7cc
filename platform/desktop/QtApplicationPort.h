#pragma once

#include "platform/foundation/AudioOutput.h"
#include "platform/foundation/ShellPorts.h"

#include <memory>
#include <string>

class UserNotificationCenter;

// The Qt application and the desktop around it; the notifications are those of the given centre,
// the short sounds the "<name>.wav" files of the given folder, played through `audio`.
class QtApplicationPort : public ApplicationPort {
  public:
    QtApplicationPort(UserNotificationCenter& notifications, AudioOutput& audio, std::string soundsFolder)
        : notifications_(notifications), audio_(audio), soundsFolder_(std::move(soundsFolder)) {}

    void activate() override;
    void terminate() override;
    void openExternalUrl(const std::string& url) override;
    void removeScheduledNotifications() override;
    void removeDeliveredNotifications() override;
    // A sound that cannot be opened is logged and not played.
    void playSystemSound(const std::string& name, double volume) override;

  private:
    UserNotificationCenter& notifications_;
    AudioOutput& audio_;
    const std::string soundsFolder_;
    std::unique_ptr<AudioOutput::Sound> systemSound_; // the one playing; a new one replaces it
};
