/*
 * Checks that the global shortcuts work when real key presses travel through an X server. The
 * fixture holds two X connections: Qt's own, which the binder uses, and `other`, which acts as a
 * second program with its own window and grabs. A test calls launch() to bring up the app over
 * fakes, changes shortcuts only by writing to `defaults`, then types keys with xdotool. A start is
 * recognised by the `app.removeDelivered` entry in the journal and by the timer's state, and a
 * refused binding by isBound() and the captured log.
 */
#include "platform/desktop/XcbHotKeyBinder.h"
#include "shell/AppDelegate.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XInput.h"
#include "timer/KTPomodoroTimer.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr int kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Builds the stored form of a shortcut. The key code is an int here, so the case with a code past
// 32 bits has to build its dictionary by hand.
Value shortcut(int key, int modifiers) {
    return Value(Value::Dictionary{{"keyCode", key}, {"modifierFlags", modifiers}});
}

// On a real X server beside a window manager (openbox, started by the test's script): the keys are
// typed with xdotool while a plain window of the test's own has the focus.
class GlobalShortcutTest : public ShellFixture {
  protected:
    // The members are already initialised when this body runs, so the binder can take `defaults`
    // although both are declared further down. Both shortcuts are stored before launch(), so the
    // app finds them there when it starts. The test needs Qt's xcb platform, as nativeInterface()
    // gives null on any other.
    GlobalShortcutTest() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        binder = std::make_unique<XcbHotKeyBinder>(x11->connection(), defaults);
        defaults.setObjectForKey(shortcut(Qt::Key_P, kCtrlAlt), "startShortcut");
        defaults.setObjectForKey(shortcut(Qt::Key_S, kCtrlAlt), "stopShortcut");
        // A connection of its own makes the server treat its windows and grabs as those of a
        // different client. With null arguments it opens the display named by DISPLAY, on the
        // default screen.
        other = xcb_connect(nullptr, nullptr);
    }
    // Closing the connection lets the server drop the window and the key grab a test made on it,
    // so the next test starts without them. The delegate was handed `*binder`, so it goes before
    // the binder.
    ~GlobalShortcutTest() override {
        xcb_disconnect(other);
        delegate.reset();
        binder.reset();
    }

    void launch() {
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Ports{status, links, autostart, keyValueStore, application, widgets, maker, *binder},
            [this] {
                // The controller is kept in the fixture as well as returned, so the test and the
                // delegate work on the same object.
                controller = std::make_shared<KTRootController>(factories(), services());
                return controller;
            },
            defaults);
        // The two launch steps run in the order an application start gives them; the storage
        // reports its data only after both.
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching({});
        storage->reportUpdate();
    }

    // A plain window on the other connection, mapped and given the focus; it hears key presses.
    xcb_window_t focusPlainWindow() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t window = xcb_generate_id(other);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(other, window);
        // xcb buffers its requests. Without the flush xdotool, which is another process, could
        // look for a window the server has not heard of yet. `--sync` then makes xdotool wait
        // until the window is active, so keys typed next go to it.
        xcb_flush(other);
        xdotool({"windowactivate", "--sync", QString::number(window)});
        return window;
    }
    // Waits until the plain window hears a key press, or 10 s passed.
    bool plainWindowHearsAKey() {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // The inner loop empties the queue, since focus events arrive on the same connection
            // and are skipped. Each event belongs to the caller and is freed before the return.
            // The mask 0x7f removes the bit that marks an event sent by a client, leaving the bare
            // type.
            while (xcb_generic_event_t* event = xcb_poll_for_event(other)) {
                const bool key = (event->response_type & 0x7f) == XCB_KEY_PRESS;
                std::free(event);
                if (key) return true;
            }
            // Qt's events are handled between polls, so the app under test keeps running while the
            // test waits.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
    // Whether NumLock is on now, as the server's modifier state tells.
    bool numLockOn() {
        auto* pointer = xcb_query_pointer_reply(
            other, xcb_query_pointer(other, xcb_setup_roots_iterator(xcb_get_setup(other)).data->root),
            nullptr);
        // NumLock sits on Mod2 in the usual X keyboard map, and a lock shows in the mask without
        // any key being held. A failed query gives null, which reads as off; free() accepts null.
        const bool on = pointer && (pointer->mask & XCB_MOD_MASK_2);
        std::free(pointer);
        return on;
    }

    RecordingStatusPresenter status{journal};
    FakeDeepLinkEntry links;
    FakeAutostart autostart{journal};
    FakeKeyValueStore keyValueStore{journal};
    FakeWidgetReload widgets{journal};
    UserDefaults defaults{folder.path() + "/defaults.plist"};
    std::unique_ptr<XcbHotKeyBinder> binder;
    std::unique_ptr<AppDelegate> delegate;
    xcb_connection_t* other = nullptr;
};

TEST_F(GlobalShortcutTest, TheStartKeyWorksWithNumLockOnWhileAnotherWindowHasTheFocus) {
    launch();
    ASSERT_TRUE(binder->isBound("startShortcut"));
    focusPlainWindow();
    // A passive grab matches the modifier state exactly, and NumLock adds Mod2 to it. A grab of
    // Ctrl+Alt+P alone would therefore miss this press, so the binder must cover the state with
    // NumLock too.
    xdotool({"key", "Num_Lock"});
    ASSERT_TRUE(numLockOn());

    xdotool({"key", "ctrl+alt+p"});
    // The key passes through the server and Qt's event loop, so its effect comes some time after
    // xdotool returns and has to be waited for.
    ASSERT_TRUE(waitFor([this] { return count("app.removeDelivered") > 0; }));
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    EXPECT_EQ(count("app.removeDelivered"), 1) << "one press, one start";

    defaults.setBoolForKey(false, "customShortcutEnabled");
    xdotool({"key", "ctrl+alt+p"});
    EXPECT_TRUE(plainWindowHearsAKey()) << "released: the key goes to the focused window";
    EXPECT_EQ(count("app.removeDelivered"), 1);
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
    // Num_Lock toggles, and the state belongs to the server rather than to this process; the
    // second press puts it back for the tests that follow.
    xdotool({"key", "Num_Lock"});
}

TEST_F(GlobalShortcutTest, TheStartKeyWorksWhileAWindowOfOursHasTheFocus) {
    launch();
    QWidget ours;
    ours.show();
    // This window belongs to the same client as the grab, unlike the plain window of the other
    // tests.
    xdotool({"windowactivate", "--sync", QString::number(ours.winId())});
    xdotool({"key", "ctrl+alt+p"});
    ASSERT_TRUE(waitFor([this] { return count("app.removeDelivered") > 0; }));
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

TEST_F(GlobalShortcutTest, AShortcutAnotherProgramHoldsIsReportedUnbound) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_s);
    ASSERT_NE(codes, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // X lets only one client grab a key with given modifiers on a window and refuses the second.
    // The checked request waits for the server's answer, so this grab surely stands before
    // launch() tries Ctrl+Alt+S.
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                      codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    // The capture must exist before launch(), because the refusal is logged during the launch.
    LogCapture log;
    launch();
    EXPECT_TRUE(binder->isBound("startShortcut"));
    EXPECT_FALSE(binder->isBound("stopShortcut"));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("stopShortcut") != std::string::npos &&
               line.find("held by another program") != std::string::npos;
    }));

    // A key code past int named the key its low bits happen to spell (here P): it binds nothing.
    defaults.setObjectForKey(shortcut(Qt::Key_F5, kCtrlAlt), "stopShortcut");
    defaults.setObjectForKey(shortcut(Qt::Key_P, kCtrlAlt), "startShortcut");
    // The code is 4294967296 + 80 = 4294967376. Cut to 32 bits it is 80 again, which is Qt::Key_P,
    // so a narrowing read would bind Ctrl+Alt+P.
    defaults.setObjectForKey(Value(Value::Dictionary{{"keyCode", (std::int64_t(1) << 32) + Qt::Key_P},
                                                     {"modifierFlags", kCtrlAlt}}),
                             "startShortcut");
    EXPECT_FALSE(binder->isBound("startShortcut"));

    // A new key for it binds at once.
    defaults.setObjectForKey(shortcut(Qt::Key_F5, kCtrlAlt), "stopShortcut");
    EXPECT_TRUE(binder->isBound("stopShortcut"));
}

TEST_F(GlobalShortcutTest, StopTakingTheStartKeyAndLeavingItAgainKeepsTheStartKeyGrabbed) {
    // Moving the stop shortcut off a key the start shortcut shared ungrabbed that key for both:
    // the start key went to the focused window while the binder still called it bound.
    launch();
    // Both shortcuts now name Ctrl+Alt+P. The next line takes only the stop shortcut away, so the
    // grab has to outlive one of its two users.
    defaults.setObjectForKey(shortcut(Qt::Key_P, kCtrlAlt), "stopShortcut");
    defaults.setObjectForKey(shortcut(Qt::Key_F5, kCtrlAlt), "stopShortcut");
    ASSERT_TRUE(binder->isBound("startShortcut"));
    // isBound() reports the binder's own view, so only a key typed into a foreign window shows
    // whether the server still holds the grab.
    focusPlainWindow();

    xdotool({"key", "ctrl+alt+p"});
    ASSERT_TRUE(waitFor([this] { return count("app.removeDelivered") > 0; }));
    EXPECT_EQ(timer().completionState(), ZKTimerState::Running);
}

} // namespace
