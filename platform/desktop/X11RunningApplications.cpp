#include "platform/desktop/X11RunningApplications.h"

#include "platform/desktop/Localized.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// ICCCM's IconicState, the value of a WM_CHANGE_STATE request that asks for an icon.
constexpr std::uint32_t iconicState = 3;

bool inWaylandSession() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    return (session && std::string(session) == "wayland") || (waylandDisplay && *waylandDisplay);
}

std::string executableOf(pid_t processId) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/exe", error);
    return error ? std::string() : path.string();
}

} // namespace

X11RunningApplications::X11RunningApplications()
    : platform_(QGuiApplication::platformName().toStdString()), waylandSession_(inWaylandSession()),
      display_(X11Display::fromQt()) {
    if (!display_) return;
    atoms_ = {display_->atom("_NET_CLIENT_LIST"), display_->atom("_NET_WM_PID"),
              display_->atom("_NET_ACTIVE_WINDOW"), display_->atom("_NET_SUPPORTING_WM_CHECK"),
              display_->atom("WM_CHANGE_STATE")};
    // Activations arrive as property changes of the root; Qt selects them already, but says not so.
    xcb_connection_t* connection = display_->connection;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, display_->root), nullptr);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, display_->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    std::free(attributes);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RunningApplications::~X11RunningApplications() {
    if (display_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::string X11RunningApplications::unsupportedReasonFor(const std::string& platform, bool waylandSession,
                                                         bool haveConnection, bool haveWindowManager) {
    const char* reason = nullptr;
    if (platform.rfind("wayland", 0) == 0 || (platform == "xcb" && waylandSession))
        reason = "Applications cannot be blocked in a Wayland session: it does not let one application hide "
                 "another. Log in to an X11 session to block them.";
    else if (platform != "xcb")
        reason = "Applications can be blocked only on an X11 desktop.";
    else if (!haveConnection)
        reason = "Applications cannot be blocked: there is no connection to the X server.";
    else if (!haveWindowManager)
        reason = "Applications cannot be blocked: no window manager that supports EWMH is running.";
    return reason ? localized(reason).toStdString() : std::string();
}

std::string X11RunningApplications::unsupportedReason() const {
    const bool connected = display_.has_value();
    return unsupportedReasonFor(platform_, waylandSession_, connected, connected && haveWindowManager());
}

bool X11RunningApplications::isSupported() const {
    return unsupportedReason().empty();
}

bool X11RunningApplications::haveWindowManager() const {
    // An EWMH manager names a child window on the root that names itself the same way.
    const auto check = display_->property32(display_->root, atoms_.windowManagerCheck, XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == XCB_NONE) return false;
    const auto self = display_->property32(check[0], atoms_.windowManagerCheck, XCB_ATOM_WINDOW);
    return !self.empty() && self[0] == check[0];
}

std::vector<xcb_window_t> X11RunningApplications::clientWindows() const {
    return display_->property32(display_->root, atoms_.clientList, XCB_ATOM_WINDOW);
}

std::vector<pid_t> X11RunningApplications::processesOf(const std::vector<xcb_window_t>& windows) const {
    xcb_connection_t* connection = display_->connection;
    // All requests first, then the replies: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        cookies.push_back(xcb_get_property(connection, 0, window, atoms_.processId, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<pid_t> processes;
    processes.reserve(windows.size());
    for (const auto cookie : cookies) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        pid_t processId = 0;
        if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
            xcb_get_property_value_length(reply) == 4)
            processId = static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        processes.push_back(processId);
    }
    return processes;
}

pid_t X11RunningApplications::activeProcess() const {
    const auto active = display_->property32(display_->root, atoms_.activeWindow, XCB_ATOM_WINDOW);
    if (active.empty() || active[0] == XCB_NONE) return 0;
    return processesOf({active[0]})[0];
}

std::vector<RunningApplications::Application> X11RunningApplications::runningApplications() const {
    if (!isSupported()) return {};
    const pid_t active = activeProcess();
    std::vector<Application> applications;
    for (const pid_t processId : processesOf(clientWindows())) {
        if (processId <= 0) continue;
        bool listed = false;
        for (const Application& application : applications)
            listed = listed || application.processId == processId;
        if (!listed) applications.push_back({processId, executableOf(processId), processId == active});
    }
    return applications;
}

void X11RunningApplications::hide(pid_t processId) {
    if (processId <= 0 || processId == getpid() || !isSupported()) return;
    const std::vector<xcb_window_t> windows = clientWindows();
    const std::vector<pid_t> processes = processesOf(windows);
    xcb_connection_t* connection = display_->connection;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (processes[i] != processId) continue;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = windows[i];
        request.type = atoms_.changeState;
        request.data.data32[0] = iconicState;
        xcb_send_event(connection, 0, display_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    }
    xcb_flush(connection);
    // An icon may stay the active window; bringing it back must count as an activation again.
    if (lastActive_ == processId) lastActive_ = 0;
}

void X11RunningApplications::observeActivation(std::function<void()> handler) {
    activationHandler_ = std::move(handler);
    if (activationHandler_ && isSupported()) lastActive_ = activeProcess();
}

bool X11RunningApplications::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!activationHandler_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != display_->root || change->atom != atoms_.activeWindow) return false;
    const pid_t active = activeProcess();
    const bool changed = active != 0 && active != lastActive_;
    lastActive_ = active;
    if (!changed) return false;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = activationHandler_;
    handler();
    return false;
}
