#pragma once

#include "platform/foundation/ShellPorts.h"
#include "platform/foundation/UserDefaults.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// Global shortcuts on X11 (shortcut-format.md): each bound shortcut is grabbed on the root window
// with xcb_grab_key, once for every NumLock/CapsLock state, so it fires whichever window has the
// focus; its presses arrive through the application's native event filter. A shortcut another
// client already holds, or whose key has no keycode here, stays unbound and is logged. The binder
// follows each bound defaults key and grabs the new shortcut when it changes. Main thread.
class XcbHotKeyBinder : public GlobalShortcutBinder, public QAbstractNativeEventFilter {
  public:
    // The binder of the running application: on xcb an XcbHotKeyBinder on its connection,
    // elsewhere a binder that binds nothing (the reason is logged).
    static std::unique_ptr<GlobalShortcutBinder> make(UserDefaults& defaults);

    // Installs itself as a native event filter of the application.
    XcbHotKeyBinder(xcb_connection_t* connection, UserDefaults& defaults);
    ~XcbHotKeyBinder() override;
    XcbHotKeyBinder(const XcbHotKeyBinder&) = delete;
    XcbHotKeyBinder& operator=(const XcbHotKeyBinder&) = delete;

    void bind(const std::string& defaultsKey, std::function<void()> action) override;
    void unbind(const std::string& defaultsKey) override;
    // Whether the key's shortcut is grabbed now.
    bool isBound(const std::string& defaultsKey) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X keysym of a Qt key (letters give their lower-case keysym); nullopt for keys with none.
    static std::optional<std::uint32_t> keysymForQtKey(int key);
    // The X modifier mask of Qt keyboard modifiers (Shift, Control, Alt as Mod1, Meta as Mod4).
    static std::uint16_t modifierMaskForQt(int modifiers);

  private:
    struct Grab {
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0;
    };
    struct Binding {
        std::function<void()> action;
        UserDefaults::ObserverToken observer = 0;
        std::optional<Grab> grab;
    };

    void grab(const std::string& defaultsKey, Binding& binding, const Value& shortcut);
    void release(Binding& binding);
    std::uint16_t numLockMask() const;
    std::vector<std::uint16_t> lockVariants() const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    UserDefaults& defaults_;
    std::map<std::string, Binding> bindings_;
};
