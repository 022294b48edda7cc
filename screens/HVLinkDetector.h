#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Web and mail addresses in a title or note: "http://", "https://", "mailto:" and "www." ones only,
// so no other scheme written in a note can be opened from it.
namespace HVLinkDetector {

struct Link {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
};

QList<Link> links(const QString& text);
// Whether an address may be handed to the desktop: http and https with a host, mailto with an address.
bool isOpenable(const QUrl& url);

} // namespace HVLinkDetector
