/*
 * Checks how the X11 application list explains that it cannot serve a desktop, and how a window's
 * machine name is compared with the host's. The first test builds the object on the offscreen
 * platform; the others call static functions with chosen inputs and so need no X server.
 */
#include "platform/desktop/X11RunningApplications.h"

#include <gtest/gtest.h>

namespace {

// These tests run offscreen; the X11 form at work is tested under Xvfb (x11/).
TEST(X11RunningApplications, OffscreenIsUnsupportedAndListsNothing) {
    X11RunningApplications applications;
    EXPECT_FALSE(applications.isSupported());
    EXPECT_EQ(applications.unsupportedReason(), "Applications can be blocked only on an X11 desktop.");
    EXPECT_TRUE(applications.runningApplications().empty());
    // There is no effect to compare: both calls just have to return without an X connection.
    applications.hide({1, "/usr/bin/true", false});
    applications.observeActivation([] {});
}

TEST(X11RunningApplications, SaysWhyADesktopCannotBeServed) {
    struct Case {
        const char* platform;
        bool waylandSession, connection, windowManager;
        const char* reasonPart; // empty: supported
    };
    // The rows also fix which reason wins. A Wayland session outranks a working X connection, and
    // a missing connection is reported ahead of a missing window manager.
    const Case cases[] = {
        {"xcb", false, true, true, ""},
        {"wayland", true, false, false, "Wayland session"},
        {"wayland-egl", false, false, false, "Wayland session"},
        {"xcb", true, true, true, "Wayland session"}, // Qt on the session's X server
        {"offscreen", false, false, false, "only on an X11 desktop"},
        {"xcb", false, false, false, "no connection to the X server"},
        {"xcb", false, true, false, "no window manager that supports EWMH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.waylandSession ? " in Wayland" : "") +
                     (c.connection ? " connected" : "") + (c.windowManager ? " managed" : ""));
        const std::string reason = X11RunningApplications::unsupportedReasonFor(
            c.platform, c.waylandSession, c.connection, c.windowManager);
        // Compared separately because find of an empty string succeeds in any text and would prove
        // nothing.
        if (*c.reasonPart == '\0')
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    }
}

// A window of another machine names a process there; ours only when the machine is this host.
TEST(X11RunningApplications, AClientMachineNamesThisHostByNameOrDomainInAnyCase) {
    struct Case {
        const char* machine;
        bool ours;
    };
    // A longer name matches only where a dot follows the host's name: "desk.home.example" does,
    // "deskhome.example" does not. An empty machine name counts as this host.
    const Case cases[] = {
        {"desk", true},    {"DESK", true},   {"desk.home.example", true}, {"", true},
        {"laptop", false}, {"desk2", false}, {"deskhome.example", false}, {"des", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11RunningApplications::namesThisHost(c.machine, "desk"), c.ours) << c.machine;
    // The domain may be on the host's side instead; a shared domain alone does not make two names
    // match.
    EXPECT_TRUE(X11RunningApplications::namesThisHost("desk", "desk.home.example"));
    EXPECT_FALSE(X11RunningApplications::namesThisHost("laptop.home.example", "desk.home.example"));
}

} // namespace
