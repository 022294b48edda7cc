#include "screens/HVLinkDetector.h"

#include <QRegularExpression>

namespace {

// Not after a letter, digit or address character, so "xwww." and "javascript:http://" stay text.
const QRegularExpression& candidates() {
    static const QRegularExpression expression(
        QStringLiteral(R"((?<![\w@./:\-+])(?:https?://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// Punctuation that ends a sentence rather than the address, and closing brackets the address did not open.
qsizetype trimmedLength(QStringView text) {
    qsizetype length = text.size();
    while (length > 0) {
        const QChar last = text[length - 1];
        if (QStringLiteral(".,;:!?'").contains(last)) {
            --length;
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (open.isNull()) break;
        const QStringView kept = text.first(length);
        if (kept.count(open) >= kept.count(last)) break;
        --length;
    }
    return length;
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
        if (isOpenable(url)) found.append({match.capturedStart(), length, url});
    }
    return found;
}

bool isOpenable(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        return !url.host().isEmpty() && url.host() != QStringLiteral("www");
    if (scheme == QStringLiteral("mailto")) return url.path().contains(u'@');
    return false;
}

} // namespace HVLinkDetector
