// Starts a private X server before the tests; the shared Qt test environment then makes its
// QApplication on it. Without Xvfb every test skips.
#include "tasks/StoredClasses.h"
#include "tests/controls/x11/XServer.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
bool serverRunning = false;
} // namespace

bool haveXServer() {
    return serverRunning;
}

int main(int argc, char** argv) {
    registerStoredClasses();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    XServer server;
    serverRunning = server.running();
    if (serverRunning) {
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt on X11 reaches for a session bus; the tests need none, and a missing one leaves
        // libdbus's allocations behind.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    return RUN_ALL_TESTS();
}
