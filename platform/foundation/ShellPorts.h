#pragma once

#include "platform/foundation/KeyValueStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The desktop services the application shell drives. Real forms live in platform/desktop; tests
// use recording fakes. All main thread.

// The status item in the tray and the attached main window it opens.
class StatusPresenter {
  public:
    virtual ~StatusPresenter() = default;
    virtual void install() = 0;
    // Removes the item before the process ends.
    virtual void remove() = 0;
    // Opens the main window unless it is open already.
    virtual void showWindow() = 0;
    // The application resigned active: closes the main window when it is open and has held the
    // keyboard since it opened. Before that the keyboard left another of its windows, reported late.
    virtual void hideWindow() = 0;
    // Ends text editing in its windows, storing what was typed (before a quit, say).
    virtual void endEditing() = 0;
    // Whether the main window is shown.
    virtual bool appIsActive() = 0;
    // Whether the main window holds the keyboard. It can while hidden: opened and closed again at
    // once, it may take the keyboard only after the close.
    virtual bool mainWindowHasKeyboard() = 0;
    // Runs at each click on the item that opens or closes the main window, before it does.
    virtual void setClickHandler(std::function<void()> handler) = 0;
};

// Where URLs from other processes arrive (the widget's deep links, the API links of the same
// account's other application). The handler receives each URL text as it came.
class DeepLinkEntry {
  public:
    using Handler = std::function<void(const std::string& url)>;
    virtual ~DeepLinkEntry() = default;
    virtual void setHandler(Handler handler) = 0;
    // A later start that brought no link: the user asks for the application itself.
    virtual void setReopenHandler(std::function<void()> handler) = 0;
};

// Start at login (an XDG autostart entry).
class Autostart {
  public:
    virtual ~Autostart() = default;
    virtual bool isEnabled() const = 0;
    // Adds or removes the entry; false when that failed (the state is then unchanged).
    virtual bool setEnabled(bool enabled) = 0;
};

// System-wide keyboard shortcuts. Each is stored in a user-defaults key as {"keyCode": a Qt key,
// "modifierFlags": Qt keyboard modifiers}; the binder reads it there and follows later changes of
// the key. A shortcut it cannot take (another program holds it, or the desktop has no such keys)
// stays unbound and is logged. Main thread.
class GlobalShortcutBinder {
  public:
    virtual ~GlobalShortcutBinder() = default;
    // Binds the shortcut under the key to the action; binding the key again replaces the action.
    virtual void bind(const std::string& defaultsKey, std::function<void()> action) = 0;
    // Releases the key's shortcut; nothing when it is not bound.
    virtual void unbind(const std::string& defaultsKey) = 0;
};

// The application process and the desktop around it.
class ApplicationPort {
  public:
    virtual ~ApplicationPort() = default;
    // Brings the application to the front.
    virtual void activate() = 0;
    // Ends the event loop and the process; asked for only after the quit flow is done.
    virtual void terminate() = 0;
    // Opens a web address in the user's browser, outside this application.
    virtual void openExternalUrl(const std::string& url) = 0;
    // Removes the scheduled end-of-interval notifications (delivered ones stay).
    virtual void removeScheduledNotifications() = 0;
    // Takes this application's shown notifications off the desktop.
    virtual void removeDeliveredNotifications() = 0;
    // Plays one of the application's short sounds ("Ping") at a volume of 0 to 1.
    virtual void playSystemSound(const std::string& name, double volume) = 0;
};
