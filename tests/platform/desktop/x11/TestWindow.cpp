// A stand-in for another application: its own process with one top-level window that says its
// process id and host as EWMH asks. Prints the window's id once it asked for the window to be
// shown, then waits until the X connection closes or it is killed. Arguments: a title, and any of
// "--no-pid" (no _NET_WM_PID), "--machine=NAME" (WM_CLIENT_MACHINE), "--class=NAME" (WM_CLASS,
// instance and class alike).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             const std::string& text) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8, text.size(),
                        text.data());
}

} // namespace

int main(int argc, char** argv) {
    std::string title = "test window", windowClass;
    bool sayProcess = true;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string machine = host;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--no-pid")
            sayProcess = false;
        else if (argument.starts_with("--machine="))
            machine = argument.substr(10);
        else if (argument.starts_with("--class="))
            windowClass = argument.substr(8);
        else
            title = argument;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) return 1;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&roots);
    const xcb_screen_t* screen = roots.data;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 50, 50, 240, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    setText(connection, window, XCB_ATOM_WM_NAME, title);
    setText(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, machine);
    if (!windowClass.empty())
        setText(connection, window, XCB_ATOM_WM_CLASS, windowClass + '\0' + windowClass + '\0');
    const std::uint32_t processId = static_cast<std::uint32_t>(getpid());
    if (sayProcess)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &processId);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("%u\n", window);
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}
