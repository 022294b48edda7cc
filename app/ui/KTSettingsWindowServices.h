#pragma once

#include "app/ui/KTSettingsViewController.h"
#include "app/ui/ZKViewController.h"

#include <functional>

class KTAudioPlayerPort;
class KTRootController;

// The running application's answers to the settings window: the model and the account session
// (the sync storage) through the root controller (looked up afresh, made on first use), the
// process's blocker, the sound player.
class KTSettingsWindowServices : public KTSettingsScreenServices,
                                 public KTBaseViewControllerDataSource,
                                 private KTSettingsTimerPort,
                                 private KTSettingsSessionPort,
                                 private KTSoundPreviewPort {
  public:
    KTSettingsWindowServices(std::function<KTRootController&()> controller, KTAudioPlayerPort& audio)
        : controller_(std::move(controller)), audio_(audio) {}

    ZKAppWebsiteBlocker* blocker() override;
    KTSettingsTimerPort* timer() override { return this; }
    KTSettingsSessionPort* userSession() override { return this; }
    ZKNetworkUserSessionProtocol* accountSession() override { return session(); }
    ZKAccountLinks accountLinks() const override;
    KTSoundPreviewPort& sounds() override { return *this; }
    KTTasksListModel* tasksList() const override;
    KTAppSettings* appSettings() const override;

  private:
    ZKNetworkUserSessionProtocol* session() const;
    std::function<void()> skipOfCurrentInterval() override;
    bool isLogin() const override;
    std::string loginEmail() const override;
    void logOut() override;
    void playSoundAtIndex(std::uint64_t index) override;
    std::string audioFileNameAtIndex(std::uint64_t index) const override;

    std::function<KTRootController&()> controller_;
    KTAudioPlayerPort& audio_;
};
