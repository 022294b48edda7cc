/*
 * Lists the applications that own windows on an X11 desktop, iconifies one on request and reports
 * when another becomes active. The window ids come from properties the window manager keeps on the
 * root; ownersOf() turns them into applications, by process id or else by window class, and
 * isSame() decides which windows belong together. The public calls go through isSupported() before
 * they use display_, and the event filter is installed only when there is a display, so the
 * helpers use it unchecked.
 */
#include "platform/desktop/X11RunningApplications.h"

#include "platform/desktop/Localized.h"
#include "platform/foundation/DesktopEntries.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <xcb/res.h>

namespace {

using Application = RunningApplications::Application;

// ICCCM's IconicState, the value of a WM_CHANGE_STATE request that asks for an icon.
constexpr std::uint32_t iconicState = 3;
// The longest WM_CLIENT_MACHINE and WM_CLASS read, in 32-bit units.
constexpr std::uint32_t textLength = 256;

// An X11 program can run inside a Wayland session, where Qt still reports "xcb", so the
// environment is asked. Either variable is enough; an empty WAYLAND_DISPLAY counts as unset.
bool inWaylandSession() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    return (session && std::string(session) == "wayland") || (waylandDisplay && *waylandDisplay);
}

std::string executableOf(pid_t processId) {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/exe", error);
    // The link cannot be read when the process has ended or its owner's permissions forbid it; the
    // path is then empty.
    if (error) return {};
    // An executable replaced or removed since the process started: the link names its old path so.
    constexpr std::string_view replaced = " (deleted)";
    // "/usr/bin/tool (deleted)" becomes "/usr/bin/tool", so the application keeps the same path
    // after an update.
    if (path.ends_with(replaced)) path.erase(path.size() - replaced.size());
    return path;
}

std::string thisHostName() {
    // Zeroed and filled one byte short, so the name ends in a NUL even when it is cut.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The characters go through unsigned char because std::tolower is undefined for negative values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The 8-bit text of a property reply; empty for any other.
std::string textOf(xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    // Built with its length, since WM_CLASS holds a NUL in the middle.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       std::size_t(xcb_get_property_value_length(reply)));
}

bool isKnown(const Application& application) {
    return application.processId > 0 || !application.executablePath.empty();
}

// One application: the same process, or, for those without one, the same executable.
bool isSame(const Application& a, const Application& b) {
    // If only one side has a process id the two differ, even with equal paths.
    if (a.processId > 0 || b.processId > 0) return a.processId == b.processId;
    return a.executablePath == b.executablePath;
}

} // namespace

X11RunningApplications::X11RunningApplications()
    : platform_(QGuiApplication::platformName().toStdString()), waylandSession_(inWaylandSession()),
      display_(X11Display::fromQt()) {
    // Without a display no atoms are read and no filter is installed; isSupported() then answers
    // false.
    if (!display_) return;
    atoms_ = {display_->atom("_NET_CLIENT_LIST"), display_->atom("_NET_WM_PID"),
              display_->atom("_NET_ACTIVE_WINDOW"), display_->atom("_NET_SUPPORTING_WM_CHECK"),
              display_->atom("WM_CHANGE_STATE")};
    xcb_connection_t* connection = display_->connection;
    // Client ids (and with them the process of a client) came with version 1.2.
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(connection, &xcb_res_id);
    // Using an extension the server lacks puts an xcb connection into an error state, and this
    // connection is Qt's.
    if (resources && resources->present) {
        xcb_res_query_version_reply_t* version =
            xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr);
        // Versions 1.2 and 2.0 pass, 1.1 does not.
        haveClientIds_ = version && (version->server_major > 1 ||
                                     (version->server_major == 1 && version->server_minor >= 2));
        std::free(version);
    }
    // Activations arrive as property changes of the root; Qt selects them already, but says not so.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, display_->root), nullptr);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        // Setting the mask replaces all of this client's choices for the root, so the bits already
        // there are kept; otherwise Qt would stop receiving those events.
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, display_->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    std::free(attributes);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RunningApplications::~X11RunningApplications() {
    // The application object may already be gone when this is destroyed.
    if (display_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::string X11RunningApplications::unsupportedReasonFor(const std::string& platform, bool waylandSession,
                                                         bool haveConnection, bool haveWindowManager) {
    const char* reason = nullptr;
    // The first case that applies wins, so a Wayland session is named before a missing connection
    // or window manager. The prefix test also takes in names such as "wayland-egl".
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
    // haveWindowManager() uses the display, so it may run only when there is one.
    return unsupportedReasonFor(platform_, waylandSession_, connected, connected && haveWindowManager());
}

bool X11RunningApplications::isSupported() const {
    return unsupportedReason().empty();
}

bool X11RunningApplications::haveWindowManager() const {
    // An EWMH manager names a child window on the root that names itself the same way.
    const auto check = display_->property32(display_->root, atoms_.windowManagerCheck, XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == XCB_NONE) return false;
    // A manager that has gone may leave its property on the root; the window it names no longer
    // answers with itself.
    const auto self = display_->property32(check[0], atoms_.windowManagerCheck, XCB_ATOM_WINDOW);
    return !self.empty() && self[0] == check[0];
}

std::vector<xcb_window_t> X11RunningApplications::clientWindows() const {
    return display_->property32(display_->root, atoms_.clientList, XCB_ATOM_WINDOW);
}

// A window that names no machine counts as local. Case is ignored, and a short name matches its
// full one either way round: "desk" matches "Desk.example", but not "desk2", because the dot must
// follow.
bool X11RunningApplications::namesThisHost(const std::string& clientMachine, const std::string& hostName) {
    if (clientMachine.empty()) return true;
    const std::string machine = lowered(clientMachine), host = lowered(hostName);
    return machine == host || machine.starts_with(host + ".") || host.starts_with(machine + ".");
}

// Returns one entry for each window, at the same index. The process id comes from the window's own
// property, then from the X server; a window still without one gets the executable that a desktop
// entry gives for its class. An entry with neither is left for isKnown() to reject.
std::vector<Application> X11RunningApplications::ownersOf(const std::vector<xcb_window_t>& windows) const {
    xcb_connection_t* connection = display_->connection;
    // All requests of a kind first, then their replies: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> processCookies, machineCookies;
    for (const xcb_window_t window : windows) {
        processCookies.push_back(
            xcb_get_property(connection, 0, window, atoms_.processId, XCB_ATOM_CARDINAL, 0, 1));
        machineCookies.push_back(xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE,
                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, textLength));
    }
    const std::string host = thisHostName();
    std::vector<pid_t> processes(windows.size(), 0);
    std::vector<bool> askServer(windows.size(), false);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_get_property_reply_t* process = xcb_get_property_reply(connection, processCookies[i], nullptr);
        xcb_get_property_reply_t* machine = xcb_get_property_reply(connection, machineCookies[i], nullptr);
        // A process id from another host would point at an unrelated process here, so such windows
        // keep 0 and go by class.
        if (namesThisHost(textOf(machine), host)) {
            // Type, format and size are all checked before the value is read as one 32-bit number.
            if (process && process->type == XCB_ATOM_CARDINAL && process->format == 32 &&
                xcb_get_property_value_length(process) == 4)
                processes[i] = pid_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(process)));
            // Local windows whose property is missing or zero are put to the X server.
            askServer[i] = processes[i] <= 0;
        }
        std::free(process);
        std::free(machine);
    }
    const std::vector<pid_t> clients = clientProcessesOf(windows, askServer);
    std::vector<xcb_get_property_cookie_t> classCookies(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (askServer[i]) processes[i] = clients[i];
        // The loop below collects a reply under the same condition; the two must agree, or a
        // cookie never sent would be waited for.
        if (processes[i] <= 0)
            classCookies[i] = xcb_get_property(connection, 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                               0, textLength);
    }
    std::vector<Application> owners(windows.size());
    std::map<std::string, std::string> executableOfClass; // the desktop entries, read once a call
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (processes[i] > 0) {
            owners[i] = {processes[i], executableOf(processes[i]), false};
            continue;
        }
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, classCookies[i], nullptr);
        const std::string names = textOf(reply); // the instance and the class, each ended by a NUL
        std::free(reply);
        // Windows with the same instance and class share one lookup.
        const auto found = executableOfClass.find(names);
        if (found != executableOfClass.end()) {
            owners[i].executablePath = found->second;
            continue;
        }
        // For "edit", NUL, "Editor", NUL the instance is "edit" and the class "Editor". A reply
        // without a NUL leaves the class empty.
        const std::string instance = names.substr(0, names.find('\0'));
        const std::string rest = names.size() > instance.size() ? names.substr(instance.size() + 1) : "";
        // A failed lookup is stored as an empty path, so it is not repeated for the next window of
        // that class.
        owners[i].executablePath = executableOfClass[names] =
            DesktopEntries::programForWindowClass(instance, rest.substr(0, rest.find('\0'))).value_or("");
    }
    return owners;
}

// Asks the X server which local process owns each window marked in `needed`. The result has one
// entry for each window; 0 stands where nothing was asked or no process was reported, and
// everywhere when the extension is too old.
std::vector<pid_t> X11RunningApplications::clientProcessesOf(const std::vector<xcb_window_t>& windows,
                                                             const std::vector<bool>& needed) const {
    std::vector<pid_t> processes(windows.size(), 0);
    if (!haveClientIds_) return processes;
    xcb_connection_t* connection = display_->connection;
    // An empty cookie marks a window not asked about, so the second loop waits only for requests
    // that were sent.
    std::vector<std::optional<xcb_res_query_client_ids_cookie_t>> cookies(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!needed[i]) continue;
        const xcb_res_client_id_spec_t wanted{windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies[i] = xcb_res_query_client_ids(connection, 1, &wanted);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!cookies[i]) continue;
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(connection, *cookies[i], nullptr);
        if (!reply) continue;
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem;
             xcb_res_client_id_value_next(&ids))
            if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(ids.data) >= 1)
                processes[i] = pid_t(*xcb_res_client_id_value_value(ids.data));
        std::free(reply);
    }
    return processes;
}

std::optional<Application> X11RunningApplications::activeOwner() const {
    const auto active = display_->property32(display_->root, atoms_.activeWindow, XCB_ATOM_WINDOW);
    if (active.empty() || active[0] == XCB_NONE) return std::nullopt;
    // One window in gives exactly one owner back, so the first element exists.
    Application owner = ownersOf({active[0]})[0];
    if (!isKnown(owner)) return std::nullopt;
    owner.isActive = true;
    return owner;
}

std::vector<Application> X11RunningApplications::runningApplications() const {
    if (!isSupported()) return {};
    const std::optional<Application> active = activeOwner();
    std::vector<Application> applications;
    for (Application& owner : ownersOf(clientWindows())) {
        // An application with several windows is listed once, at the place of its first; windows
        // of unknown owner are left out.
        if (!isKnown(owner) || std::any_of(applications.begin(), applications.end(),
                                           [&](const Application& listed) { return isSame(listed, owner); }))
            continue;
        // Compares applications, not windows, so the entry is marked active whichever of its
        // windows has the focus.
        owner.isActive = active && isSame(*active, owner);
        applications.push_back(std::move(owner));
    }
    return applications;
}

void X11RunningApplications::hide(const Application& application) {
    // This process is never hidden, and an application with neither process nor path could match
    // nothing.
    if (!isKnown(application) || application.processId == getpid() || !isSupported()) return;
    // Windows and owners are read afresh, because windows may have opened or closed since the
    // caller got its list.
    const std::vector<xcb_window_t> windows = clientWindows();
    const std::vector<Application> owners = ownersOf(windows);
    xcb_connection_t* connection = display_->connection;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!isKnown(owners[i]) || !isSame(owners[i], application)) continue;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = windows[i];
        request.type = atoms_.changeState;
        request.data.data32[0] = iconicState;
        // Sent to the root with these masks, the request reaches the window manager, which does
        // the iconifying; `window` inside the event names the window meant.
        xcb_send_event(connection, 0, display_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    }
    // xcb buffers requests; without the flush the windows might stay up until something else is
    // sent.
    xcb_flush(connection);
    // An icon may stay the active window; bringing it back must count as an activation again.
    if (lastActive_ && isSame(*lastActive_, application)) lastActive_.reset();
}

void X11RunningApplications::observeActivation(std::function<void()> handler) {
    activationHandler_ = std::move(handler);
    // Starts from the application active now, so that the handler hears only of later changes.
    if (activationHandler_ && isSupported()) lastActive_ = activeOwner();
}

// Calls the handler when the active window passes to another application. Every path returns
// false, so Qt still handles the event.
bool X11RunningApplications::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!activationHandler_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off, so both kinds match.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != display_->root || change->atom != atoms_.activeWindow) return false;
    const std::optional<Application> active = activeOwner();
    // Moving between two windows of one application is no change. An unknown owner clears
    // lastActive_, so the application that follows it is reported even if it was the last one
    // known.
    const bool changed = active && !(lastActive_ && isSame(*lastActive_, *active));
    // Stored before the handler runs: the handler may call hide(), which clears lastActive_, and
    // storing it afterwards would undo that.
    lastActive_ = active;
    if (!changed) return false;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = activationHandler_;
    handler();
    return false;
}
