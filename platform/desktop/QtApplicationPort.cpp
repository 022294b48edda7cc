#include "QtApplicationPort.h"

#include "UserNotificationCenter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

void QtApplicationPort::activate() {
    if (QWidget* window = QApplication::activeWindow()) window->activateWindow();
}

void QtApplicationPort::terminate() {
    QCoreApplication::quit();
}

void QtApplicationPort::openExternalUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void QtApplicationPort::removeScheduledNotifications() {
    notifications_.removeAllScheduledNotifications();
}
