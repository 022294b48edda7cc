#pragma once

#include "app/InterimModel.h"
#include "platform/foundation/UserDefaults.h"
#include "services/ZKAdvertisingAppsLoader.h"
#include "services/ZKNewsCenter.h"
#include "services/ZKRate.h"
#include "services/ui/DBusNewsNotifier.h"
#include "services/ui/QtNewsWindowPort.h"
#include "services/ui/QtRatePrompt.h"

#include <memory>
#include <random>

class QWidget;

// The maker services of the running application: the news centre with its window and desktop
// notification, the rate prompt, the about window and its list of the maker's other applications.
// They reach only the addresses of the services' settings; with empty settings nothing is
// requested and no page opens. Main thread.
class MakerServices : public InterimNeighbours {
  public:
    MakerServices(ZKServicesSettings settings, const QImage& appIcon);
    ~MakerServices() override;
    MakerServices(const MakerServices&) = delete;
    MakerServices& operator=(const MakerServices&) = delete;

    // The settings in the account configuration file of the installation; empty without one.
    static ZKServicesSettings readSettings();

    void offerToRateAtPoint(int point) override;
    // Asks again for each new version: first a day after the start, then every 18 days.
    void configureRatePrompt() override;
    void configureNewsCenter() override;
    void checkNewsUpdates() override;
    bool tryOpenNewsCenterWithNotification(const Value& userInfo) override;

    // A new about window, gone once closed. The first one starts the other-apps list.
    QWidget* makeAboutWindow();

  private:
    const ZKAdvertisingAppsLoader& apps();

    std::mt19937 random_;
    QtRatePrompt ratePrompt_;
    ZKRate rate_;
    UserDefaults suite_;
    QtNewsWindowPort newsWindow_;
    DBusNewsNotifier notifier_;
    ZKNewsCenter newsCenter_;
    std::unique_ptr<ZKAdvertisingAppsLoader> apps_;
};
