#pragma once

#include "platform/foundation/WidgetCenter.h"

#include <QObject>
#include <functional>

// The widget reload as a D-Bus signal on the user's session bus: no arguments, so there is nothing
// to validate, and a broadcast, so the app needs no live widget host. Path "/org/trellune/Widget1",
// interface "org.trellune.Widget1", member "ReloadAllTimelines".
namespace DBusWidgetNames {
inline constexpr const char* kPath = "/org/trellune/Widget1";
inline constexpr const char* kInterface = "org.trellune.Widget1";
inline constexpr const char* kMember = "ReloadAllTimelines";
} // namespace DBusWidgetNames

// The app's side: sends the signal. Without a session bus at the first request that is reported on
// stderr, no later request tries again, and the widget host keeps to its own reload policy.
class DBusWidgetCenter : public WidgetCenter {
  public:
    void reloadAllTimelines() override;

  private:
    bool noBus_ = false;
};

// The widget host's side: runs the handler for every signal heard. `isListening` is false when
// there is no session bus.
class DBusWidgetReloads : public QObject {
    Q_OBJECT
  public:
    explicit DBusWidgetReloads(std::function<void()> handler, QObject* parent = nullptr);
    bool isListening() const { return listening_; }

  private slots:
    void reloadAllTimelines();

  private:
    std::function<void()> handler_;
    bool listening_ = false;
};
