#pragma once

#include "platform/desktop/X11Display.h"
#include "platform/foundation/RunningApplications.h"

#include <QAbstractNativeEventFilter>
#include <optional>

// The running applications of an X11 desktop with an EWMH window manager, on Qt's own connection:
// the processes behind `_NET_CLIENT_LIST` (their `_NET_WM_PID`s), an activation whenever
// `_NET_ACTIVE_WINDOW` moves to another process, hiding by iconifying (`WM_CHANGE_STATE`).
// Our own windows are never hidden. Create it on the main thread after the application object.
class X11RunningApplications : public RunningApplications, private QAbstractNativeEventFilter {
  public:
    X11RunningApplications();
    ~X11RunningApplications() override;
    X11RunningApplications(const X11RunningApplications&) = delete;
    X11RunningApplications& operator=(const X11RunningApplications&) = delete;

    bool isSupported() const override;
    std::string unsupportedReason() const override;
    std::vector<Application> runningApplications() const override;
    void hide(pid_t processId) override;
    void observeActivation(std::function<void()> handler) override;

    // Why a desktop cannot be served, in words for the user; empty when it can. `platform` is Qt's
    // platform name; a Wayland session also counts when Qt runs on its X server.
    static std::string unsupportedReasonFor(const std::string& platform, bool waylandSession,
                                            bool haveConnection, bool haveWindowManager);

  private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool haveWindowManager() const;
    std::vector<xcb_window_t> clientWindows() const;
    // The process of each window, 0 where the window does not tell.
    std::vector<pid_t> processesOf(const std::vector<xcb_window_t>& windows) const;
    pid_t activeProcess() const;

    std::string platform_;
    bool waylandSession_ = false;
    std::optional<X11Display> display_;
    struct Atoms {
        xcb_atom_t clientList, processId, activeWindow, windowManagerCheck, changeState;
    } atoms_{};
    std::function<void()> activationHandler_;
    pid_t lastActive_ = 0;
};
