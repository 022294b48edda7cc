/*
 * Carries out application-wide requests by passing them to Qt, the desktop, the notification
 * centre and the audio engine.
 */
#include "platform/desktop/QtApplicationPort.h"

#include "platform/desktop/QtWorkspace.h"
#include "platform/desktop/UserNotificationCenter.h"
#include "platform/foundation/ZKLog.h"

#include <QApplication>
#include <QWidget>

void QtApplicationPort::activate() {
    // With no active window this does nothing.
    if (QWidget* window = QApplication::activeWindow()) window->activateWindow();
}

void QtApplicationPort::terminate() {
    QCoreApplication::quit();
}

void QtApplicationPort::openExternalUrl(const std::string& url) {
    openUrlOnDesktop(url);
}

void QtApplicationPort::removeScheduledNotifications() {
    notifications_.removeAllScheduledNotifications();
}

void QtApplicationPort::removeDeliveredNotifications() {
    notifications_.removeAllDeliveredNotifications();
}

void QtApplicationPort::playSystemSound(const std::string& name, double volume) {
    const std::string path = soundsFolder_ + "/" + name + ".wav";
    // Held in a member so the sound outlives this call; the next one replaces it. If it cannot be
    // made, the member is left empty and the failure only logged.
    systemSound_ = audio_.makeSound(path);
    if (!systemSound_) {
        ZKLog::log("WARNING::Cannot open the sound %s", path.c_str());
        return;
    }
    systemSound_->setVolume(volume);
    systemSound_->play(false);
}
