#include "QtApplicationPort.h"

#include "QtWorkspace.h"
#include "UserNotificationCenter.h"

#include <QApplication>
#include <QWidget>

void QtApplicationPort::activate() {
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
