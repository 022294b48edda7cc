#pragma once

#include "app/ui/ZKNavigationController.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class KTBaseViewControllerDataSource;
class KTSettingsScreenServices;
class KTSettingsViewController;

// The settings window: a stack whose root is the settings screen, onto which the account screens
// are pushed; the title follows the screen on top. Always 559 high, keeping its bottom edge.
// Closing it ends an edit in progress first, so a website being typed is handled as on Return.
// The window belongs to the controller: it goes with it.
class KTSettingsWindowController : private ZKNavigationControllerDelegate {
  public:
    static constexpr int kHeight = 559;

    // Both outlive the controller.
    KTSettingsWindowController(KTBaseViewControllerDataSource& dataSource,
                               KTSettingsScreenServices& services);
    ~KTSettingsWindowController() override;
    KTSettingsWindowController(const KTSettingsWindowController&) = delete;
    KTSettingsWindowController& operator=(const KTSettingsWindowController&) = delete;

    QWidget* window() const { return window_; }
    ZKNavigationController& navigationController() const { return *navigationController_; }
    KTSettingsViewController& setingsController() const { return *setingsController_; }
    // Non-zero opens the login screen, zero the sign-up screen.
    void doLaunchAction(std::int64_t action);
    void updateHeight();

  private:
    class Window;
    void navigationControllerDidPresentController(ZKViewController* screen) override;

    QPointer<QWidget> window_;
    std::shared_ptr<KTSettingsViewController> setingsController_;
    std::unique_ptr<ZKNavigationController> navigationController_;
};
