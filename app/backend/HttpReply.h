#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// An HTTP answer from a backend service (any status): what the error decoders and readers need.
struct HttpReply {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }

    // Header names compare case-insensitively, as HTTP says.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }

    // The media type without parameters, lower case ("application/json").
    QByteArray mediaType() const {
        QByteArray type = header(QByteArrayLiteral("content-type"));
        const qsizetype semicolon = type.indexOf(';');
        if (semicolon >= 0)
            type.truncate(semicolon);
        return type.trimmed().toLower();
    }
};
