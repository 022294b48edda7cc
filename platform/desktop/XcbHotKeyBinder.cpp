/*
 * Keeps, for each bound defaults key, an action and the X key grab of the shortcut stored under
 * that key. Binding grabs the stored shortcut, an observer swaps the grab when the stored value
 * changes, and the event filter matches key presses on the root window against the held grabs and
 * runs the action. All of this shares bindings_, and an entry's observer and grab must go before
 * the entry itself does. Without an X11 connection a binder that does nothing takes its place.
 */
#include "platform/desktop/XcbHotKeyBinder.h"

#include "platform/foundation/ZKLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <xcb/xcb_keysyms.h>

namespace {

class NullShortcutBinder : public GlobalShortcutBinder {
  public:
    // The action is dropped, so callers can bind without asking which platform they run on.
    void bind(const std::string&, std::function<void()>) override {}
    void unbind(const std::string&) override {}
};

// Keys whose Qt code is not their keysym.
const std::map<int, std::uint32_t>& specialKeys() {
    // Qt::Key_Enter is the keypad's key and Qt::Key_Return the main one, so a shortcut on one does
    // not fire on the other. Space stands here because the printable range in keysymForQtKey
    // starts after it.
    static const std::map<int, std::uint32_t> keys{
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Page_Up},
        {Qt::Key_PageDown, XK_Page_Down},
        {Qt::Key_Space, XK_space},
        {Qt::Key_Menu, XK_Menu},
    };
    return keys;
}

std::string describe(const Value& shortcut) {
    // The raw stored numbers for the log: key A with Control reads "65/67108864".
    return std::to_string(shortcut["keyCode"].toInt64()) + "/" +
           std::to_string(shortcut["modifierFlags"].toInt64());
}

} // namespace

std::unique_ptr<GlobalShortcutBinder> XcbHotKeyBinder::make(UserDefaults& defaults) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        ZKLog::log("WARNING::Global shortcuts need an X11 display; the \"%s\" platform has none",
                   qPrintable(QGuiApplication::platformName()));
        return std::make_unique<NullShortcutBinder>();
    }
    return std::make_unique<XcbHotKeyBinder>(x11->connection(), defaults);
}

XcbHotKeyBinder::XcbHotKeyBinder(xcb_connection_t* connection, UserDefaults& defaults)
    : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      defaults_(defaults) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotKeyBinder::~XcbHotKeyBinder() {
    // The filter comes off first, so no press reaches a binder that is being taken apart. The
    // application may already be gone, and then instance() is null.
    if (auto* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
    while (!bindings_.empty())
        unbind(bindings_.begin()->first);
}

// ---- Binding ----------------------------------------------------------------------------------

void XcbHotKeyBinder::bind(const std::string& defaultsKey, std::function<void()> action) {
    // Binding a key again replaces it: without this the old observer's token would be overwritten
    // and could no longer be removed.
    unbind(defaultsKey);
    Binding& binding = bindings_[defaultsKey];
    binding.action = std::move(action);
    binding.observer = defaults_.addObserver(
        defaultsKey,
        [this, defaultsKey](const Value& shortcut) {
            // Looked up by key on each change, so a call that finds the binding gone does nothing.
            auto it = bindings_.find(defaultsKey);
            if (it == bindings_.end()) return;
            // The old grab goes first, because grab() overwrites the record of what is held. If
            // the new value is no shortcut, the key simply ends up ungrabbed.
            release(it->second);
            grab(defaultsKey, it->second, shortcut);
        },
        false);
    // The observer handles later changes; this takes the shortcut that is stored now.
    grab(defaultsKey, binding, defaults_.objectForKey(defaultsKey));
}

void XcbHotKeyBinder::unbind(const std::string& defaultsKey) {
    auto it = bindings_.find(defaultsKey);
    if (it == bindings_.end()) return;
    defaults_.removeObserver(it->second.observer);
    release(it->second);
    // The destructor passes the entry's own key, so defaultsKey may refer into the entry and must
    // not be read after this line.
    bindings_.erase(it);
}

bool XcbHotKeyBinder::isBound(const std::string& defaultsKey) const {
    auto it = bindings_.find(defaultsKey);
    // An entry can exist without a grab: no shortcut stored, no keycode for it, or another client
    // holding it. It is still observed and gets a new try when the value changes.
    return it != bindings_.end() && it->second.grab.has_value();
}

void XcbHotKeyBinder::grab(const std::string& defaultsKey, Binding& binding, const Value& shortcut) {
    if (!shortcut.isDictionary()) return; // none set: nothing to bind
    // A code past int is no Qt key: cut down, it would name some other key.
    const std::int64_t keyCode = shortcut["keyCode"].toInt64();
    // For example 4294967361, which is 2^32 + 65, would be cut down to 65 and grab the A key.
    const auto keysym =
        std::in_range<int>(keyCode) ? keysymForQtKey(static_cast<int>(keyCode)) : std::nullopt;
    Grab wanted{{}, modifierMaskForQt(static_cast<int>(shortcut["modifierFlags"].toInt64()))};
    if (keysym) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        // One keysym can sit on several keycodes, and each of them is grabbed. The list ends with
        // XCB_NO_SYMBOL and is ours to free; it is null when no key carries the keysym.
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, *keysym)) {
            for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
                wanted.keycodes.push_back(*code);
            std::free(codes);
        }
        xcb_key_symbols_free(symbols);
    }
    if (wanted.keycodes.empty()) {
        ZKLog::log("WARNING::The shortcut %s (%s) has no key on this keyboard: it is not bound",
                   defaultsKey.c_str(), describe(shortcut).c_str());
        return;
    }
    // X matches the modifiers of a grab exactly, so each keycode needs one request for each lock
    // state: two keycodes make eight requests.
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : wanted.keycodes)
        for (std::uint16_t locks : lockVariants())
            cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, wanted.modifiers | locks, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    // The loop goes on after a failure, so that each request's error is collected and freed.
    bool held = true;
    for (auto cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            held = false;
            std::free(error);
        }
    // Recorded before the outcome is acted on, because release() works from this record.
    // Ungrabbing a combination that another client holds leaves that client's grab alone.
    binding.grab = wanted;
    if (held) return;
    // Another client holds it: what was taken goes back, so no half of it stays grabbed.
    release(binding);
    ZKLog::log("WARNING::The shortcut %s (%s) is held by another program: it is not bound",
               defaultsKey.c_str(), describe(shortcut).c_str());
}

void XcbHotKeyBinder::release(Binding& binding) {
    if (!binding.grab) return;
    // X keeps one grab per key and modifiers: a key another binding of ours shares stays grabbed.
    const auto shared = [&](xcb_keycode_t code) {
        // Compares modifiers and keycode: if two defaults keys both hold Control+A, releasing one
        // leaves the key grabbed for the other, while Control+Shift+A does not count as shared.
        for (const auto& [key, other] : bindings_)
            if (&other != &binding && other.grab && other.grab->modifiers == binding.grab->modifiers &&
                std::ranges::find(other.grab->keycodes, code) != other.grab->keycodes.end())
                return true;
        return false;
    };
    for (xcb_keycode_t code : binding.grab->keycodes)
        if (!shared(code))
            for (std::uint16_t locks : lockVariants())
                xcb_ungrab_key(connection_, code, root_, binding.grab->modifiers | locks);
    // The ungrab requests are only queued until now; the flush sends them without waiting for a
    // later request.
    xcb_flush(connection_);
    binding.grab.reset();
}

// ---- Lock keys --------------------------------------------------------------------------------

std::uint16_t XcbHotKeyBinder::numLockMask() const {
    std::uint16_t mask = 0;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_key_symbols_free(symbols);
    auto* mapping =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (numLock && mapping) {
        // The map is eight rows of perModifier keycodes in one flat array. With four per row,
        // index 16 opens row 4, which gives 1 << 4 = 16, the mask of Mod2. Unused places hold 0,
        // which cannot match, since the Num Lock list stops at that value.
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (xcb_keycode_t* code = numLock; *code != XCB_NO_SYMBOL; ++code)
                    if (codes[modifier * perModifier + i] == *code)
                        mask = static_cast<std::uint16_t>(1 << modifier);
    }
    std::free(mapping);
    std::free(numLock);
    // Mod2 is the usual place of Num Lock and serves when the map names none. A mask of 0 would
    // only repeat the first two lock variants.
    return mask ? mask : static_cast<std::uint16_t>(XCB_MOD_MASK_2);
}

std::vector<std::uint16_t> XcbHotKeyBinder::lockVariants() const {
    const std::uint16_t numLock = numLockMask();
    // No lock, Caps Lock, Num Lock, both: with Num Lock on Mod2 these are 0, 2, 16 and 18.
    return {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
}

// ---- Events -----------------------------------------------------------------------------------

bool XcbHotKeyBinder::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by a client with SendEvent; the rest is the event's
    // type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Our grabs report to the root window; presses reported to other windows go on to Qt.
    if (press->event != root_) return false;
    // Lock bits must go before comparing, since grabs are recorded without them. Control+Shift
    // with Num Lock on Mod2 arrives as 21 and leaves 5.
    const std::uint16_t relevant =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    const std::uint16_t modifiers = press->state & relevant;
    for (const auto& [key, binding] : bindings_) {
        if (!binding.grab || binding.grab->modifiers != modifiers) continue;
        for (xcb_keycode_t code : binding.grab->keycodes)
            if (code == press->detail) {
                // A copy: the action may unbind this very shortcut.
                auto action = binding.action;
                action();
                // Leaves at once, since the action may have changed bindings_ and the loop cannot
                // go on. True stops Qt from handling the press; if two bindings share a shortcut,
                // the first in key order gets it.
                return true;
            }
    }
    return false;
}

// ---- Qt to X ----------------------------------------------------------------------------------

std::optional<std::uint32_t> XcbHotKeyBinder::keysymForQtKey(int key) {
    // Qt codes letters as capitals: Key_C is 67, and 67 - 65 + 97 gives 99, the keysym of "c".
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint32_t>(key - Qt::Key_A + XK_a);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return static_cast<std::uint32_t>(key - Qt::Key_F1 + XK_F1);
    if (auto it = specialKeys().find(key); it != specialKeys().end()) return it->second;
    // Digits and the other printable Latin-1 keys share their code with their keysym.
    if ((key > Qt::Key_Space && key <= Qt::Key_AsciiTilde) ||
        (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis))
        return static_cast<std::uint32_t>(key);
    return std::nullopt;
}

std::uint16_t XcbHotKeyBinder::modifierMaskForQt(int modifiers) {
    // These are the same four bits nativeEventFilter keeps, so a modifier added here must be added
    // there too, or its shortcuts would never match. Other Qt modifiers are dropped.
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}
