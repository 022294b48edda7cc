#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Web and mail addresses in a title or note: "http://", "https://", "mailto:" and "www." ones only,
// so no other scheme written in a note can be opened from it.
namespace HVLinkDetector {

struct Link {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
};

QList<Link> links(const QString& text);
// What may be handed to the desktop for an address: http and https with a host as they are; mailto
// with an address, keeping only its "subject", "body", "cc" and "bcc" fields (others, such as
// "attach", make some mail programs attach files), as MailLink writes them: the same address given
// again answers the same. None for anything else.
std::optional<QUrl> addressToOpen(const QUrl& url);

} // namespace HVLinkDetector
