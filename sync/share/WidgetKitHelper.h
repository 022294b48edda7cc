#pragma once

#include <optional>

// The app's one way to tell the widget host that its timelines are out of date: every request
// reloads all of them through the WidgetCenter one second later (requests are not merged), and the
// time of the latest request is kept so that the quit can wait for it to go out. Main thread.
class WidgetKitHelper {
  public:
    static void reloadAllWidgets();
    // When the latest reload was requested (ZKDate); none before the first.
    static std::optional<double> latestReloadInit();
    static void setLatestReloadInit(std::optional<double> date);

    static constexpr double kReloadDelay = 1.0;
};
