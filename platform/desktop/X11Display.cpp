/*
 * Finds the root window of our screen on Qt's X connection and reads atoms and window properties
 * through it. fromQt() yields a value only when both connection and root were found, and the other
 * methods rely on them. The connection stays Qt's and is not closed here. Each atom or property
 * read waits for the server's reply.
 */
#include "platform/desktop/X11Display.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {

// The screen number of DISPLAY (":0.1" is screen 1); Qt does not hand it out.
int displayScreen() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    const std::string text(display);
    const auto dot = text.rfind('.');
    // A dot before the last colon belongs to the host name: "a.b:0" names no screen and gives 0.
    if (dot == std::string::npos || dot < text.rfind(':')) return 0;
    return std::atoi(text.c_str() + dot + 1);
}

} // namespace

std::optional<X11Display> X11Display::fromQt() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return std::nullopt;
    X11Display display;
    display.connection = connection;
    display.screen = displayScreen();
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; roots.rem > 0; xcb_screen_next(&roots), ++i) {
        if (i == display.screen) display.root = roots.data->root;
    }
    // Still unset when DISPLAY names a screen the server does not have.
    if (display.root == XCB_NONE) return std::nullopt;
    return display;
}

xcb_atom_t X11Display::atom(const std::string& name) const {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

std::vector<std::uint32_t> X11Display::property32(xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type) const {
    // Long enough for any client list a desktop holds.
    constexpr std::uint32_t maxItems = 1 << 16;
    // The limit counts 32-bit units, so up to 256 KiB are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxItems), nullptr);
    std::vector<std::uint32_t> items;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 items.
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}
