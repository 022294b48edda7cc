#pragma once

#include "platform/foundation/UserDefaults.h"
#include "services/ZKAdvertisingAppsLoader.h"
#include "services/ZKNewsCenter.h"
#include "services/ZKRate.h"
#include "services/ZKSubscription.h"
#include "services/ui/DBusNewsNotifier.h"
#include "services/ui/QtNewsWindowPort.h"
#include "services/ui/QtRatePrompt.h"
#include "services/ui/SubscriptionWindowController.h"
#include "shell/KTShellServices.h"

#include <memory>
#include <random>

class QWidget;
class ZKUserTracker;

// The maker services of the running application: the news centre with its window and desktop
// notification, the rate prompt, the about window and its list of the maker's other applications,
// the newsletter sign-up and the launch report. They reach only the addresses of the services'
// settings and the tracker's account service; with empty settings nothing is requested and no page
// or sign-up opens. Main thread.
class MakerServices : public KTMakerServicesPort {
  public:
    // The tracker sends the launch report and the newsletter sign-ups.
    MakerServices(ZKServicesSettings settings, const QImage& appIcon, ZKUserTracker& tracker);
    ~MakerServices() override;
    MakerServices(const MakerServices&) = delete;
    MakerServices& operator=(const MakerServices&) = delete;

    // The settings in the account configuration file of the installation; empty without one.
    static ZKServicesSettings readSettings();

    // The rate prompt opens on the screen of this window.
    void setMainWindow(std::function<QWidget*()> mainWindow) {
        ratePrompt_.setMainWindow(std::move(mainWindow));
    }
    void offerToRateAtPoint(int point) override;
    // Asks again for each new version: first a day after the start, then every 18 days.
    void configureRatePrompt() override;
    // The public information once per change, else "last used" at most every three days.
    void trackPublicInfo() override;
    void configureNewsCenter() override;
    void checkNewsUpdates() override;
    bool tryOpenNewsCenterWithNotification(const Value& userInfo) override;

    // A new about window, gone once closed. The first one starts the other-apps list.
    QWidget* makeAboutWindow();
    // The sign-up form (or the already-subscribed note), asked for by the user; while the tracker
    // has no account service to report to, an alert says so instead.
    void subscribe();
    // The same form, offered once per installation (when the main window is first built); nothing
    // without an account service.
    void offerSubscription();

  private:
    const ZKAdvertisingAppsLoader& apps();
    void askForSubscription(bool check);

    ZKUserTracker& tracker_;
    std::mt19937 random_;
    QtRatePrompt ratePrompt_;
    ZKRate rate_;
    QtSubscriptionWindowPort subscriptionWindow_;
    ZKSubscription subscription_;
    UserDefaults suite_;
    QtNewsWindowPort newsWindow_;
    DBusNewsNotifier notifier_;
    ZKNewsCenter newsCenter_;
    std::unique_ptr<ZKAdvertisingAppsLoader> apps_;
};
