/*
 * Runs X11RunningApplications against a real X server, with openbox as window manager and small
 * helper processes as the other applications. The fixture starts openbox first and builds the port
 * afterwards; the tests then start helpers, wait until their windows are managed, and act through
 * xdotool, the port or the blocker. Results are read back from the port's list and from each
 * window's WM_STATE. X requests take effect some time after they are sent, so the tests poll with
 * an event loop running instead of checking at once.
 */
#include "platform/desktop/X11RunningApplications.h"

#include "blocker/BrowserBridge.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/desktop/X11Display.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/controls/x11/XServer.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/RecordingDesktopNotifier.h"
#include "tests/support/TemporaryFolder.h"

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int patience = 10000; // ms for the X server and the window manager to act

// Another application: a process of its own (tests/.../TestWindow.cpp) with one top-level window.
class TestWindow {
  public:
    explicit TestWindow(const std::string& executable = TRELLUNE_X11_TEST_WINDOW,
                        const QStringList& arguments = {}) {
        // The helper prints its window id after it has flushed the map request, so a line to read
        // means that the X server was sent the window, not yet that a window manager has taken it.
        // If the helper fails to start, exits early or stays silent, the id remains XCB_NONE, and
        // the tests check for that before they use it.
        process_.start(QString::fromStdString(executable), arguments);
        if (process_.waitForReadyRead(patience)) window = process_.readLine().trimmed().toUInt();
    }
    ~TestWindow() {
        // The helper sits in its event loop until its X connection closes, so it has to be killed.
        // Waiting afterwards reaps it before the QProcess is destroyed.
        process_.kill();
        process_.waitForFinished();
    }
    pid_t processId() const { return static_cast<pid_t>(process_.processId()); }
    xcb_window_t window = XCB_NONE;

  private:
    QProcess process_;
};

// ICCCM's WM_STATE as the window manager keeps it: 1 normal, 3 iconic, 0 when unmanaged.
std::uint32_t windowState(xcb_window_t window) {
    const auto display = X11Display::fromQt();
    const xcb_atom_t state = display->atom("WM_STATE");
    // The property's type is the WM_STATE atom itself, hence the same atom twice. The first value
    // is the state; a window without the property gives an empty list and so reads as 0.
    const auto values = display->property32(window, state, state);
    return values.empty() ? 0 : values[0];
}
constexpr std::uint32_t normalState = 1;
constexpr std::uint32_t iconicState = 3;

void xdotool(const QStringList& arguments) {
    // A failure here returns from this helper alone. The calling test goes on and fails at its
    // next wait, when the expected activation does not come.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

void activate(xcb_window_t window) {
    xdotool({QStringLiteral("windowactivate"), QString::number(window)});
}

// Gives a copy of the first entry with this process id, or nothing when the process is not listed.
// Each call asks for a fresh list, which is what makes it fit for polling.
std::optional<RunningApplications::Application> find(const RunningApplications& applications,
                                                     pid_t processId) {
    for (const auto& application : applications.runningApplications())
        if (application.processId == processId) return application;
    return std::nullopt;
}

// The real blocker over the real port; its other ports record or write files in the folder.
struct BlockerOnX11 {
    BlockerOnX11(const std::string& folder, RunningApplications& applications)
        : defaults(folder + "/defaults.plist"), browsers(folder),
          blocker({defaults, scheduler, applications, notifier, audio, browsers, "blocked.wav",
                   std::filesystem::canonical("/proc/self/exe").string(), "file:///extension"}) {}
    UserDefaults defaults;
    QtScheduler scheduler;
    RecordingDesktopNotifier notifier;
    FakeAudioOutput audio;
    NativeHostBridge browsers;
    // Declared last because its constructor is handed the members above: they are built before it
    // and destroyed after it. The applications port comes from the caller and has to outlive this
    // object.
    ZKAppWebsiteBlocker blocker;
};

class X11RunningApplicationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but TearDown still follows.
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
    }
    void TearDown() override {
        // Also reached after a skip, and by the test that starts no window manager, so there may
        // be nothing to stop.
        if (windowManager_.state() == QProcess::NotRunning) return;
        windowManager_.terminate();
        // Waits for the exit so that the next test does not meet a window manager that still holds
        // the screen; one test depends on there being none.
        windowManager_.waitForFinished();
    }

    // Starts openbox and waits until it has taken the screen and its existing windows: a window
    // mapped before then may stay unmanaged.
    void startWindowManager() {
        const std::string ready = folder_.path() + "/ready";
        windowManager_.setProgram(QStringLiteral("openbox"));
        windowManager_.setArguments({QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                     QString::fromStdString("touch " + ready)});
        windowManager_.start();
        ASSERT_TRUE(windowManager_.waitForStarted(patience)) << "openbox is missing";
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ready); }, patience));
        // Built after openbox is ready, because the port reports itself unsupported on a screen
        // without a window manager. Until this line the pointer is null.
        applications_ = std::make_unique<X11RunningApplications>();
        ASSERT_TRUE(applications_->isSupported());
    }
    // Waits until the window manager lists the process.
    void waitUntilListed(const TestWindow& other) {
        // Catches a helper that did not start, at once instead of after the full wait.
        ASSERT_NE(other.window, XCB_NONE);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return find(*applications_, other.processId()).has_value(); }, patience));
    }

    TemporaryFolder folder_;
    QProcess windowManager_;
    std::unique_ptr<X11RunningApplications> applications_;
};

TEST_F(X11RunningApplicationsTest, ListsEachProcessOnceWithItsExecutable) {
    // A fatal assertion in a helper function ends that function alone. This wrapper ends the test
    // as well, before it can use a port that was not created.
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    // Two windows of this one process: a list with an entry per window would show our process id
    // twice.
    QWidget first, second;
    first.show();
    second.show();
    const TestWindow other;
    ASSERT_NO_FATAL_FAILURE(waitUntilListed(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(*applications_, getpid()).has_value(); }, patience));

    const auto applications = applications_->runningApplications();
    int ours = 0;
    // Each comparison adds 0 or 1, so the sum is the number of entries with our process id.
    for (const auto& application : applications)
        ours += application.processId == getpid();
    EXPECT_EQ(ours, 1);
    // The expected path is made canonical because the port reports the resolved executable,
    // without links in it.
    EXPECT_EQ(find(*applications_, other.processId())->executablePath,
              std::filesystem::canonical(TRELLUNE_X11_TEST_WINDOW).string());
    EXPECT_EQ(find(*applications_, getpid())->executablePath,
              std::filesystem::canonical("/proc/self/exe").string());
}

TEST_F(X11RunningApplicationsTest, ReportsActivationOfAnotherProcessAndHidesItsWindows) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    const TestWindow other;
    ASSERT_NO_FATAL_FAILURE(waitUntilListed(other));
    QWidget ours;
    ours.show();
    // Our window gets the focus first, so that activating the other one below is a real change of
    // the active process.
    activate(static_cast<xcb_window_t>(ours.winId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(*applications_, getpid())->isActive; }, patience));
    // The process active at each activation (the window manager may hand the focus back to ours
    // when the other becomes an icon).
    std::vector<pid_t> activations;
    applications_->observeActivation([&] {
        for (const auto& application : applications_->runningApplications())
            if (application.isActive) activations.push_back(application.processId);
    });
    // Takes the number of activations recorded earlier and asks for a newer one whose last entry
    // is the other process. With two recorded before, for example, a third has to arrive; an old
    // entry for the same process does not count.
    const auto activatedOther = [&](std::size_t before) {
        return activations.size() > before && activations.back() == other.processId();
    };

    activate(other.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activatedOther(0); }, patience));
    EXPECT_EQ(activations.size(), 1u);

    // Just the process id is filled in; the path stays empty and the last field false. That has to
    // be enough to turn the window into an icon.
    applications_->hide({other.processId(), {}, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(other.window) == iconicState; }, patience));

    // Bringing the icon back is a new activation, even when no other application came between.
    const std::size_t hidden = activations.size();
    activate(other.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activatedOther(hidden); }, patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowState(other.window) == normalState; }, patience));

    // The callback refers to the vector on this test's stack, while the port belongs to the
    // fixture and outlives the test body. Clearing it here also sets up the last check: no
    // activation may be recorded from now on.
    applications_->observeActivation(nullptr);
    const std::size_t stopped = activations.size();
    activate(static_cast<xcb_window_t>(ours.winId()));
    // Waits until our window is active again, so that the activation has happened by the time the
    // counts are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(*applications_, getpid())->isActive; }, patience));
    EXPECT_EQ(activations.size(), stopped);
}

TEST_F(X11RunningApplicationsTest, NeverHidesOurOwnWindows) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    QWidget ours;
    ours.show();
    const TestWindow other;
    ASSERT_NO_FATAL_FAILURE(waitUntilListed(other));
    const auto ourWindow = static_cast<xcb_window_t>(ours.winId());
    // Our window has to be managed and normal beforehand; otherwise an unchanged state at the end
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(ourWindow) == normalState; }, patience));

    applications_->hide({getpid(), {}, false});
    applications_->hide({other.processId(), {}, false});
    // The window manager answers requests in order: once the other is an icon, ours was refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(other.window) == iconicState; }, patience));
    EXPECT_EQ(windowState(ourWindow), normalState);
    EXPECT_FALSE(ours.isMinimized());
}

TEST_F(X11RunningApplicationsTest, WithoutAWindowManagerIsUnsupportedAndSaysWhy) {
    // A local port, since the fixture's is created by startWindowManager(), which this test leaves
    // out.
    X11RunningApplications applications;
    const TestWindow other;
    // Waiting for the helper to be listed is not possible here, as the list stays empty without a
    // window manager. Its printed id is the sign that it runs.
    ASSERT_NE(other.window, XCB_NONE);
    EXPECT_FALSE(applications.isSupported());
    EXPECT_NE(applications.unsupportedReason().find("window manager"), std::string::npos);
    EXPECT_TRUE(applications.runningApplications().empty());
    applications.hide({other.processId(), {}, false});
    QCoreApplication::processEvents();
    // WM_STATE is written by a window manager, so with none running the window has no such
    // property and reads as 0, even after the call to hide.
    EXPECT_EQ(windowState(other.window), 0u);
}

TEST_F(X11RunningApplicationsTest, TheBlockerHidesListedApplicationsAndTellsOfTheOneBroughtToTheFront) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    const std::string unlistedPath = folder_.path() + "/unlisted";
    // The same program under a second path. The blocker tells applications apart by executable
    // path, so this copy counts as an application that is not listed.
    std::filesystem::copy_file(TRELLUNE_X11_TEST_WINDOW, unlistedPath);
    const TestWindow listed, unlisted(unlistedPath);
    ASSERT_NO_FATAL_FAILURE(waitUntilListed(listed));
    ASSERT_NO_FATAL_FAILURE(waitUntilListed(unlisted));
    QWidget ours;
    ours.show();
    const auto ourWindow = static_cast<xcb_window_t>(ours.winId());
    // With our window in front, the listed helper is in the background when blocking starts, which
    // is the case that must give no notice.
    activate(ourWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(*applications_, getpid())->isActive; }, patience));

    BlockerOnX11 on(folder_.path(), *applications_);
    ZKAppWebsiteBlocker& blocker = on.blocker;
    const RecordingDesktopNotifier& notifier = on.notifier;
    blocker.setApps({std::filesystem::canonical(TRELLUNE_X11_TEST_WINDOW).string()});

    // In the background: hidden without a notice.
    blocker.setBlockingEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(listed.window) == iconicState; }, patience));
    EXPECT_TRUE(notifier.shown.empty());

    // Brought to the front: hidden again about 100 ms later, with a notice.
    activate(listed.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.shown.empty(); }, patience));
    // Compares the recorded text up to its first "|", so what follows it does not matter here.
    EXPECT_EQ(notifier.shown[0].substr(0, notifier.shown[0].find('|')), "x11_test_window is blocked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowState(listed.window) == iconicState; }, patience));
    EXPECT_EQ(windowState(unlisted.window), normalState);
    EXPECT_EQ(windowState(ourWindow), normalState);
    // Hiding the window a second time must not have added another notice.
    EXPECT_EQ(notifier.shown.size(), 1u);
    blocker.setBlockingEnabled(false);
}

// Processes that are harder to tell: an executable replaced while it runs, one listed through a
// link, a window without _NET_WM_PID (the server names its client), and windows of another machine,
// never matched by the process id they claim but by the executable of their desktop entry.
TEST_F(X11RunningApplicationsTest,
       TheBlockerFindsReplacedLinkedAndUnnamedProcessesButNeverRemoteOnesByProcess) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    // Gives each helper an executable path of its own, and returns it in canonical form so that it
    // can be compared with the paths the port reports.
    const auto copy = [&](const std::string& name) {
        const std::string path = folder_.path() + "/" + name;
        std::filesystem::copy_file(TRELLUNE_X11_TEST_WINDOW, path);
        return std::filesystem::canonical(path).string();
    };
    const std::string replacedPath = copy("replaced"), linkedPath = copy("linked"),
                      unnamedPath = copy("unnamed"), remotePath = copy("remote"),
                      remoteKnownPath = copy("remote-known"), unlistedPath = copy("unlisted");
    const std::string link = folder_.path() + "/link";
    std::filesystem::create_symlink(linkedPath, link);
    // Our desktop entries alone.
    std::filesystem::create_directories(folder_.path() + "/data/applications");
    // The temporary stream closes at the end of this statement, so the entry is complete on disk
    // before anything looks it up. Exec holds a quoted path, an option and the %U placeholder, of
    // which just the path may remain for the match. StartupWMClass equals the class that the
    // remoteKnown helper is started with, and this ties its window to the entry.
    std::ofstream(folder_.path() + "/data/applications/remote-known.desktop")
        << "[Desktop Entry]\nType=Application\nName=Remote\nExec=\"" << remoteKnownPath
        << "\" --new %U\nStartupWMClass=TrelluneRemote\n";
    const ScopedEnvironment dataHome("XDG_DATA_HOME", folder_.path() + "/data");
    // The "none" folder is not created, so the system's own entries take no part.
    const ScopedEnvironment dataFolders("XDG_DATA_DIRS", folder_.path() + "/none");

    // The .invalid domain is reserved and names no real host, so it differs from this machine's
    // name.
    const QString elsewhere = QStringLiteral("--machine=elsewhere.invalid");
    const TestWindow replaced(replacedPath), linked(linkedPath),
        unnamed(unnamedPath, {QStringLiteral("--no-pid")}), remote(remotePath, {elsewhere}),
        remoteKnown(remoteKnownPath, {elsewhere, QStringLiteral("--class=TrelluneRemote")}),
        unlisted(unlistedPath);
    // Waits on the window state instead of the list, because the windows that claim another
    // machine are not expected to be listed by process id.
    for (const TestWindow* window : {&replaced, &linked, &unnamed, &remote, &remoteKnown, &unlisted}) {
        ASSERT_NE(window->window, XCB_NONE);
        ASSERT_TRUE(QTest::qWaitFor([&] { return windowState(window->window) == normalState; }, patience));
    }
    // Replaced while it runs: /proc names it "... (deleted)".
    std::filesystem::copy_file(TRELLUNE_X11_TEST_WINDOW, replacedPath + ".new");
    // Renaming puts a new file at the path while the running process keeps the old one. Writing
    // into the file directly would be refused, since it is being executed.
    std::filesystem::rename(replacedPath + ".new", replacedPath);

    const auto listed = applications_->runningApplications();
    const auto byPath = [&](const std::string& path) {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const auto& a) { return a.executablePath == path; });
    };
    ASSERT_NE(byPath(replacedPath), listed.end());
    EXPECT_EQ(byPath(replacedPath)->processId, replaced.processId());
    ASSERT_NE(byPath(unnamedPath), listed.end());
    EXPECT_EQ(byPath(unnamedPath)->processId, unnamed.processId());
    ASSERT_NE(byPath(remoteKnownPath), listed.end());
    // The id this window claims belongs to another machine, so the entry carries 0 in its place.
    EXPECT_EQ(byPath(remoteKnownPath)->processId, 0);
    EXPECT_EQ(byPath(remotePath), listed.end());
    // The helper really runs here, so its id does exist on this machine. Even so, the window's
    // claimed host must keep it from being matched.
    EXPECT_FALSE(find(*applications_, remote.processId()).has_value());

    BlockerOnX11 on(folder_.path(), *applications_);
    ZKAppWebsiteBlocker& blocker = on.blocker;
    // The list names the link, not the linked file, so the blocker has to resolve it to match the
    // running process. remotePath is listed too, yet its window must stay: neither its process id
    // nor a desktop entry leads to that path.
    blocker.setApps({replacedPath, link, unnamedPath, remotePath, remoteKnownPath});
    blocker.setBlockingEnabled(true);
    for (const TestWindow* window : {&replaced, &linked, &unnamed, &remoteKnown})
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowState(window->window) == iconicState; }, patience))
            << window->window;
    // One pass asked for all four: the others were never asked.
    EXPECT_EQ(windowState(remote.window), normalState);
    EXPECT_EQ(windowState(unlisted.window), normalState);
    blocker.setBlockingEnabled(false);
}

} // namespace
