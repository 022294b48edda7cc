#pragma once

#include "app/ui/ZKViewController.h"

#include <memory>
#include <string>

// An account screen pushed onto the settings window's stack, named by its class
// ("GULoginViewController", "GURegisterViewController", "GUForgotPassword",
// "GUChangePasswordViewController"). Until the account screens are built, each is a stand-in that
// shows its title.
class KTAccountScreen : public ZKViewController {
  public:
    explicit KTAccountScreen(std::string className) : className_(std::move(className)) {}
    const std::string& className() const { return className_; }

  protected:
    QWidget* loadView() override;

  private:
    std::string className_;
};

// The account screen of that class name.
std::shared_ptr<KTAccountScreen> makeAccountScreen(const std::string& className);
