#pragma once

#include "app/ui/ZKViewController.h"

#include <memory>
#include <string>

class UserDefaults;
class ZKAuthorizationController;
class ZKAuthorizationControllerDataSource;

// An account screen of sync/screens ("GULoginViewController", "GURegisterViewController",
// "GUForgotPassword", "GUChangePasswordViewController") on the settings window's stack. It shows
// the screen's view, tells it when it appeared and when it leaves the stack, and pushes the
// screens it opens onto the same stack.
class KTAccountScreen : public ZKViewController {
  public:
    explicit KTAccountScreen(std::unique_ptr<ZKAuthorizationController> screen);
    ~KTAccountScreen() override;

    std::string className() const;
    ZKAuthorizationController& screen() const { return *screen_; }

    void zkViewControllerDidAppear() override;
    void zkViewControllerWillDesappear() override;

  protected:
    QWidget* loadView() override;

  private:
    class Navigation;
    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<ZKAuthorizationController> screen_;
};

// The account screen of that class name with the settings screen's back link, asking
// `dataSource` (which must outlive it) for the session; the change-password screen keeps its count
// of wrong deletion passwords in `defaults`. Null for another name.
std::shared_ptr<KTAccountScreen> makeAccountScreen(const std::string& className,
                                                   ZKAuthorizationControllerDataSource& dataSource,
                                                   UserDefaults& defaults);
