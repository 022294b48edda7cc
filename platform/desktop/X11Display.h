#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// Qt's own X connection and the root window of our screen, for the small X11 ports.
struct X11Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    int screen = 0;

    // Qt's connection when the application runs on "xcb" with a live connection; none otherwise.
    static std::optional<X11Display> fromQt();

    // XCB_NONE when the server refuses the name.
    xcb_atom_t atom(const std::string& name) const;
    // The 32-bit items of a window's property of that type; empty when it is missing or of another type.
    std::vector<std::uint32_t> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
};
