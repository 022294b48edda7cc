#include "platform/desktop/QtApplicationPort.h"
#include "platform/desktop/QtAudioOutput.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/desktop/UserNotificationCenter.h"
#include "platform/desktop/XcbHotKeyBinder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

TEST(XcbHotKeyBinder, QtKeysAndModifiersBecomeXKeysymsAndMasks) {
    struct Case {
        int key;
        std::optional<std::uint32_t> keysym;
    };
    // Qt's letter codes are the upper-case ones (Key_P is 0x50), while the expected keysyms are
    // lower-case (XK_p is 0x70), so letters can't pass through unchanged. A lone modifier, an
    // unknown key and 0 have no keysym and must give nullopt.
    for (const Case c :
         {Case{Qt::Key_P, XK_p}, Case{Qt::Key_A, XK_a}, Case{Qt::Key_Z, XK_z}, Case{Qt::Key_5, XK_5},
          Case{Qt::Key_F5, XK_F5}, Case{Qt::Key_Space, XK_space}, Case{Qt::Key_Delete, XK_Delete},
          Case{Qt::Key_Comma, XK_comma}, Case{Qt::Key_Left, XK_Left}, Case{Qt::Key_Shift, std::nullopt},
          Case{Qt::Key_unknown, std::nullopt}, Case{0, std::nullopt}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(XcbHotKeyBinder::keysymForQtKey(c.key), c.keysym);
    }
    EXPECT_EQ(XcbHotKeyBinder::modifierMaskForQt(Qt::ControlModifier | Qt::AltModifier),
              XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    // The keypad flag must add no bit: Shift (1) and Meta as Mod4 (64) give 65.
    EXPECT_EQ(XcbHotKeyBinder::modifierMaskForQt(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier),
              XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
}

TEST(XcbHotKeyBinder, OffX11TheBinderBindsNothing) {
    UserDefaults defaults(QCoreApplication::applicationDirPath().toStdString() + "/unused-defaults.plist");
    auto binder = XcbHotKeyBinder::make(defaults);
    // A null cast means make() chose another implementation; it must still accept bind and unbind,
    // and FAIL() trips if the handler ever runs.
    EXPECT_EQ(dynamic_cast<XcbHotKeyBinder*>(binder.get()), nullptr);
    binder->bind("startShortcut", [] { FAIL(); });
    binder->unbind("startShortcut");
}

// Plays each sound it is asked for silently, remembering its file and volume.
class RecordingAudioOutput : public AudioOutput {
  public:
    std::unique_ptr<Sound> makeSound(const std::string& path) override {
        if (path.ends_with("/missing.wav")) return nullptr;
        struct Played : Sound {
            explicit Played(RecordingAudioOutput& output, std::string path)
                : output(output), path(std::move(path)) {}
            void setVolume(double v) override { volume = v; }
            // Logs the volume held at this moment, so a volume set only after play would show up
            // as the default 1.
            void play(bool) override { output.played.push_back(path + " " + std::to_string(volume)); }
            void stop() override {}
            bool isPlaying() const override { return false; }
            RecordingAudioOutput& output;
            std::string path;
            double volume = 1;
        };
        return std::make_unique<Played>(*this, path);
    }
    std::vector<std::string> played;
};

TEST(QtApplicationPort, PlaysShortSoundsFromItsFolderAtTheGivenVolume) {
    struct Silent : DesktopNotifier {
        void notify(const std::string&, const std::string&) override {}
        void closeAll() override {}
    } notifier;
    UserNotificationCenter notifications(notifier);
    RecordingAudioOutput audio;
    QtApplicationPort port(notifications, audio, "/sounds");
    port.playSystemSound("Ping", 0.5);
    port.playSystemSound("missing", 1);
    // std::to_string writes six decimals, hence 0.500000. The missing sound came back as nullptr,
    // so it must be skipped without a crash or an entry.
    EXPECT_EQ(audio.played, std::vector<std::string>{"/sounds/Ping.wav 0.500000"});
}

TEST(QtPasteboard, ReadsTheClipboardsText) {
    QtPasteboard pasteboard;
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb ✓"));
    EXPECT_EQ(pasteboard.string(), "a\nb ✓");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/octet-stream"), "bytes");
    // The clipboard takes ownership of the data, so it isn't deleted here. Content without text
    // must read as nullopt, not as an empty string.
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

// Without a sound device (as here) sounds load, play and stop silently.
TEST(QtAudioOutput, PlaysWithoutASoundDeviceAndRefusesMissingFiles) {
    QtAudioOutput output;
    EXPECT_EQ(output.makeSound(std::string(TRELLUNE_SOUNDS_DIR) + "/missing.wav"), nullptr);
    auto sound = output.makeSound(std::string(TRELLUNE_SOUNDS_DIR) + "/clock-ticking-2-short.wav");
    ASSERT_NE(sound, nullptr);
    sound->setVolume(0.25);
    sound->play(true);
    // Lets the effect load and try its device.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sound->stop();
    EXPECT_FALSE(sound->isPlaying());
    sound->play(false);
    // Destroys the sound straight after starting it; the event pass then delivers whatever is
    // still queued, which must not touch the destroyed sound.
    sound.reset();
    QCoreApplication::processEvents();
}

} // namespace
