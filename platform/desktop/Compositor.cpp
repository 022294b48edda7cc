/*
 * Asks the X server whether the screen's compositing selection has an owner, waiting for the
 * answer. When Qt gives no X11 display, it answers true without asking.
 */
#include "platform/desktop/Compositor.h"

#include "platform/desktop/X11Display.h"

#include <cstdlib>
#include <string>

bool compositorIsRunning() {
    const std::optional<X11Display> display = X11Display::fromQt();
    if (!display) return true;
    // The compositing manager of screen N owns the selection _NET_WM_CM_S<N>.
    const xcb_atom_t atom = display->atom("_NET_WM_CM_S" + std::to_string(display->screen));
    if (atom == XCB_NONE) return false;
    xcb_connection_t* connection = display->connection;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr);
    // A failed request gives a null reply and counts as no compositor.
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return running;
}
