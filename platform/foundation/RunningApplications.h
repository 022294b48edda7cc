#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The applications running on the user's desktop, as the blocker needs them: list them, learn
// when one comes to the front, hide one. An application is a process that owns at least one
// top-level window, named by its executable's real path (as /proc/<pid>/exe resolves it, also
// for an executable replaced since it started), or, where no process of this machine can be told
// for a window, the executable its desktop entry names, with no process id. The X11 form lists the
// processes of _NET_CLIENT_LIST and hides by iconifying; desktops it cannot serve (Wayland, no X
// connection, no EWMH window manager) report unsupported with a reason for the user. Tests use a
// recording fake. Main thread only.
class RunningApplications {
  public:
    struct Application {
        pid_t processId = 0;        // 0 for one known by its desktop entry alone
        std::string executablePath; // empty when the system does not tell (another user's process)
        bool isActive = false;      // owns the active window
    };

    virtual ~RunningApplications() = default;

    // False where the desktop cannot list or hide applications; every other call then does
    // nothing and lists nothing.
    virtual bool isSupported() const = 0;
    // Why not, in words for the user; empty when supported.
    virtual std::string unsupportedReason() const = 0;

    // The running applications, each process once, in the window manager's order.
    virtual std::vector<Application> runningApplications() const = 0;
    // Hides every top-level window of the application as listed (never quits it): those of its
    // process, or those known by its desktop entry alone; nothing for an unknown one.
    virtual void hide(const Application& application) = 0;
    // Calls the handler on the main thread each time the active application changes to another
    // one; an empty handler stops observing. One handler at a time: a new one replaces the old.
    virtual void observeActivation(std::function<void()> handler) = 0;
};
