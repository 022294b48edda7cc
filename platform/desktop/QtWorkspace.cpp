/*
 * Opens addresses through the desktop and tells whether the network is reachable. An address that
 * strict parsing rejects gives false without reaching the desktop.
 */
#include "platform/desktop/QtWorkspace.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QUrl>

bool openUrlOnDesktop(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    return address.isValid() && QDesktopServices::openUrl(address);
}

bool QtUrlOpener::openUrl(const std::string& url) {
    return openUrlOnDesktop(url);
}

QtReachabilityMonitor::QtReachabilityMonitor()
    : loaded_(QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {}

std::optional<bool> QtReachabilityMonitor::isReachable() const {
    const QNetworkInformation* information = loaded_ ? QNetworkInformation::instance() : nullptr;
    if (!information) return std::nullopt;
    // Only Disconnected counts as unreachable; an unknown state or one limited to the local
    // network answers true.
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
