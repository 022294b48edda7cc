#include "screens/HVLinkDetector.h"

#include "services/MailLink.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Not after a letter, digit or address character, so "xwww." and "javascript:http://" stay text.
const QRegularExpression& candidates() {
    // Static, so the pattern is compiled once, on the first call.
    static const QRegularExpression expression(
        QStringLiteral(R"((?<![\w@./:\-+])(?:https?://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// Punctuation that ends a sentence rather than the address, and closing brackets the address did not
// open. Each bracket is counted once: a walk back over a long run of them stays linear.
qsizetype trimmedLength(QStringView text) {
    struct Pair {
        char16_t open, close;
        qsizetype opened = 0, closed = 0;
    };
    std::array<Pair, 3> pairs{{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}};
    for (const QChar c : text)
        for (Pair& pair : pairs) {
            if (c == pair.open) ++pair.opened;
            if (c == pair.close) ++pair.closed;
        }
    qsizetype length = text.size();
    while (length > 0) {
        const QChar last = text[length - 1];
        if (QStringLiteral(".,;:!?'").contains(last)) {
            --length;
            continue;
        }
        const auto pair =
            std::find_if(pairs.begin(), pairs.end(), [last](const Pair& p) { return last == p.close; });
        if (pair == pairs.end() || pair->opened >= pair->closed) break;
        --pair->closed;
        --length;
    }
    return length;
}

const QStringList& mailFields() {
    static const QStringList fields{QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                    QStringLiteral("bcc")};
    return fields;
}

} // namespace

namespace HVLinkDetector {

QList<Link> links(const QString& text) {
    QList<Link> found;
    auto matches = candidates().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const qsizetype length = trimmedLength(match.capturedView());
        const QString address = match.captured().first(length);
        const bool www = address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
        const QUrl url(www ? QStringLiteral("http://") + address : address, QUrl::TolerantMode);
        if (auto open = addressToOpen(url)) found.append({match.capturedStart(), length, *open});
    }
    return found;
}

std::optional<QUrl> addressToOpen(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        if (url.host().isEmpty() || url.host() == QStringLiteral("www")) return std::nullopt;
        return url;
    }
    if (scheme != QStringLiteral("mailto")) return std::nullopt;
    // Read as text once here; MailLink encodes it once again.
    std::vector<MailLink::Field> fields;
    // Percent escapes are decoded here, since one left in, as in "a%20b", would be encoded a
    // second time. Names are compared in lower case but passed on as written.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (mailFields().contains(name.toLower()))
            fields.push_back({name.toStdString(), value.toStdString()});
    const auto mail = MailLink::url(url.path(QUrl::FullyDecoded).toStdString(), fields);
    if (!mail) return std::nullopt;
    return QUrl(QString::fromStdString(*mail), QUrl::StrictMode);
}

} // namespace HVLinkDetector
