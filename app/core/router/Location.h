#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A URL-like location inside the app: a path and ordered query parameters.
struct Location {
    QString path = QStringLiteral("/");
    QList<std::pair<QString, QString>> query;

    // Parses "/path?a=1&b=x%20y" (percent-decoding keys and values). An empty text or one that
    // does not start with "/" gives the path as written, so a caller can still reject it.
    static Location parse(const QString& text);
    // The encoded form that parse() reads back to the same location.
    QString toString() const;

    std::optional<QString> queryValue(const QString& key) const;
    Location withQuery(const QString& key, const QString& value) const;

    friend bool operator==(const Location&, const Location&) = default;
};
