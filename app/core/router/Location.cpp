/*
 * Turns in-app location text into a path plus an ordered key-value list and back again,
 * percent-decoding on the way in and encoding on the way out.
 */
#include "core/router/Location.h"

#include <QUrl>

namespace {
QString decode(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}
QString encode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

Location Location::parse(const QString& text) {
    Location location;
    QString rest = text;
    // The fragment is dropped first, so "/a?x=1#top" gives the path "/a" and the single parameter
    // x=1.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    location.path = decode(mark >= 0 ? rest.left(mark) : rest);
    // An empty path, as in "" or "?x=1", becomes "/".
    if (location.path.isEmpty())
        location.path = QStringLiteral("/");
    if (mark < 0)
        return location;
    const QString query = rest.mid(mark + 1);
    // Empty parts are skipped, so "a=1&&b=2" gives two parameters.
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c". A part with
        // no '=' gets an empty value.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            location.query.append({decode(part), QString()});
        else
            location.query.append({decode(part.left(eq)), decode(part.mid(eq + 1))});
    }
    return location;
}

QString Location::toString() const {
    // Each segment is encoded on its own, so the slashes between segments stay separators.
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        segment = encode(segment);
    QString text = segments.join(QLatin1Char('/'));
    if (text.isEmpty())
        text = QStringLiteral("/");
    for (qsizetype i = 0; i < query.size(); ++i) {
        // Every parameter is written with '=', so a bare "flag" reads back as "flag=" with an
        // empty value.
        text += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        text += encode(query[i].first) + QLatin1Char('=') + encode(query[i].second);
    }
    return text;
}

std::optional<QString> Location::queryValue(const QString& key) const {
    // With duplicate keys, the first one wins.
    for (const auto& [k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

Location Location::withQuery(const QString& key, const QString& value) const {
    Location copy = *this;
    // This appends without replacing, so an earlier parameter with the same key still wins in
    // queryValue.
    copy.query.append({key, value});
    return copy;
}
