#pragma once

#include "platform/desktop/X11Display.h"
#include "platform/foundation/RunningApplications.h"

#include <QAbstractNativeEventFilter>
#include <optional>

// The running applications of an X11 desktop with an EWMH window manager, on Qt's own connection:
// the owners of the windows of `_NET_CLIENT_LIST`, an activation whenever `_NET_ACTIVE_WINDOW`
// moves to another owner, hiding by iconifying (`WM_CHANGE_STATE`). A window's process is its
// `_NET_WM_PID`, else the client process the X-Resource extension tells where the server offers
// it; a window of another machine (`WM_CLIENT_MACHINE`) has none here, whatever it says, since its
// id would name an unrelated process of ours. A window without a process is known by the
// executable of the desktop entry that names its `WM_CLASS`, if any. Our own windows are never
// hidden. Create it on the main thread after the application object.
class X11RunningApplications : public RunningApplications, private QAbstractNativeEventFilter {
  public:
    X11RunningApplications();
    ~X11RunningApplications() override;
    X11RunningApplications(const X11RunningApplications&) = delete;
    X11RunningApplications& operator=(const X11RunningApplications&) = delete;

    bool isSupported() const override;
    std::string unsupportedReason() const override;
    std::vector<Application> runningApplications() const override;
    void hide(const Application& application) override;
    void observeActivation(std::function<void()> handler) override;

    // Why a desktop cannot be served, in words for the user; empty when it can. `platform` is Qt's
    // platform name; a Wayland session also counts when Qt runs on its X server.
    static std::string unsupportedReasonFor(const std::string& platform, bool waylandSession,
                                            bool haveConnection, bool haveWindowManager);
    // Whether a window's WM_CLIENT_MACHINE names this host (`hostName`): the same name without
    // regard to case, one the other with its domain, or none given.
    static bool namesThisHost(const std::string& clientMachine, const std::string& hostName);

  private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool haveWindowManager() const;
    std::vector<xcb_window_t> clientWindows() const;
    // The owner of each window, as an application that is not active.
    std::vector<Application> ownersOf(const std::vector<xcb_window_t>& windows) const;
    // The X-Resource extension's client process of each window that needs one, 0 where not told.
    std::vector<pid_t> clientProcessesOf(const std::vector<xcb_window_t>& windows,
                                         const std::vector<bool>& needed) const;
    std::optional<Application> activeOwner() const;

    std::string platform_;
    bool waylandSession_ = false;
    std::optional<X11Display> display_;
    struct Atoms {
        xcb_atom_t clientList, processId, activeWindow, windowManagerCheck, changeState;
    } atoms_{};
    bool haveClientIds_ = false; // X-Resource 1.2 or later
    std::function<void()> activationHandler_;
    std::optional<Application> lastActive_;
};
