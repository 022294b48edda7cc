#include "QtAudioOutput.h"
#include "QtPasteboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(QtPasteboard, ReadsTheClipboardsText) {
    QtPasteboard pasteboard;
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb ✓"));
    EXPECT_EQ(pasteboard.string(), "a\nb ✓");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/octet-stream"), "bytes");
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
    sound.reset();
    QCoreApplication::processEvents();
}

} // namespace
