#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZKTreeItem;

// The shell's neighbours that land in their own folders: each a small interface shaped by what the
// shell asks of it, so the real class is adapted to it in one place. All main thread.

// The audio player (KTAudioPlayer): the ticking sound and the end-of-interval sounds.
class KTAudioPlayerPort {
  public:
    virtual ~KTAudioPlayerPort() = default;
    virtual bool isChronometrActive() const = 0;
    virtual void play() = 0; // starts the ticking
    virtual void stop() = 0;
    virtual void setChronometerVolume(double volume) = 0;
    virtual void setSoundsVolume(double volume) = 0;
    virtual void setFrequency(double seconds) = 0;
    // Plays one end sound (indexes of 100 and above mean index - 100).
    virtual void playSoundAtIndex(std::uint64_t index) = 0;
};

// The application and website blocker (ZKAppWebsiteBlocker).
class KTWebsiteBlockerPort {
  public:
    virtual ~KTWebsiteBlockerPort() = default;
    virtual void setBlockingEnabled(bool enabled) = 0;
};

// The app-group share of the tree (KTExtentionsSyncManager).
class KTGroupSharePort {
  public:
    virtual ~KTGroupSharePort() = default;
    // A share 0.2 s later, replacing a pending one.
    virtual void syncLocalDataStorage(const std::shared_ptr<ZKTreeItem>& root) = 0;
    // A share now, then a widget reload.
    virtual void syncLocalDataStorageNow(const std::shared_ptr<ZKTreeItem>& root) = 0;
    // Marks the share as loaded from the server and saves it.
    virtual void dataLoadedFromServer(const std::shared_ptr<ZKTreeItem>& root) = 0;
};

// Widget timeline reloads (WidgetKitHelper).
class KTWidgetReloadPort {
  public:
    virtual ~KTWidgetReloadPort() = default;
    // Remembers now as the latest request and reloads 1 s later.
    virtual void reloadAllWidgets() = 0;
    // When the latest reload was requested; nullopt before the first.
    virtual std::optional<double> latestReloadInit() const = 0;
};

// The maker services the shell starts and calls (ZKRate, ZKUserTracker, ZKNewsCenter).
class KTMakerServicesPort {
  public:
    virtual ~KTMakerServicesPort() = default;
    // Shows the rating prompt when its own conditions hold.
    virtual void offerToRateAtPoint(int point) = 0;
    // The rating prompt's parameters, set once at launch.
    virtual void configureRatePrompt() = 0;
    virtual void trackPublicInfo() = 0;
    // The news centre's start (once per run) and its unforced update check.
    virtual void configureNewsCenter() = 0;
    virtual void checkNewsUpdates() = 0;
    // Opens the news window for a news notification; false when the notification is not one.
    virtual bool tryOpenNewsCenterWithNotification(const Value& userInfo) = 0;
};
