#pragma once

#include "app/ui/KTSettingsViewController.h"
#include "app/ui/ZKViewController.h"

#include <functional>

class KTAudioPlayerPort;
class KTRootController;

// The running application's answers to the settings window: the model through the root
// controller (looked up afresh, made on first use), the process's blocker, the sound player.
// There is no account client yet: the session is always logged out.
class KTSettingsWindowServices : public KTSettingsScreenServices,
                                 public KTBaseViewControllerDataSource,
                                 private KTSettingsTimerPort,
                                 private KTSoundPreviewPort {
  public:
    KTSettingsWindowServices(std::function<KTRootController&()> controller, KTAudioPlayerPort& audio)
        : controller_(std::move(controller)), audio_(audio) {}

    ZKAppWebsiteBlocker* blocker() override;
    KTSettingsTimerPort* timer() override { return this; }
    KTSettingsSessionPort* userSession() override { return nullptr; }
    KTSoundPreviewPort& sounds() override { return *this; }
    KTTasksListModel* tasksList() const override;
    KTAppSettings* appSettings() const override;

  private:
    bool isIdle() const override;
    void skip() override;
    void playSoundAtIndex(std::uint64_t index) override;
    std::string audioFileNameAtIndex(std::uint64_t index) const override;

    std::function<KTRootController&()> controller_;
    KTAudioPlayerPort& audio_;
};
