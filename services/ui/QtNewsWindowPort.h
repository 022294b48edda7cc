#pragma once

#include "services/ZKNewsCenterPorts.h"
#include "services/ui/ZKNewsWindowController.h"

#include <QPointer>

// Opens the news window for the news centre: one at a time, centred on the screen of the active
// window. A window still open when the port goes is closed with it.
class QtNewsWindowPort : public ZKNewsWindowPort {
  public:
    explicit QtNewsWindowPort(ZKNewsWindowController::Options options) : options_(std::move(options)) {}
    ~QtNewsWindowPort() override;

    void openNewsWindow(ZKNewsCenter& center, std::optional<NewsAppearance> appearance) override;
    ZKNewsWindowController* window() const { return window_; }

  private:
    ZKNewsWindowController::Options options_;
    QPointer<ZKNewsWindowController> window_;
};
