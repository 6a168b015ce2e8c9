#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// One request to a backend service, described before any encoding happens so that the transport
// is the single place where paths, query values and headers are put on the wire.
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    // Service path such as "/rest/v1/items"; each segment already percent-encoded.
    QByteArray path;
    // Decoded query pairs in order; the transport percent-encodes every key and value.
    QList<std::pair<QString, QString>> query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The bearer token to send. Unset: the current session's access token, or the anonymous key
    // when signed out.
    std::optional<QString> bearer;
    // Auth service requests carry the API version that selects the documented error bodies.
    bool authService = false;
    // Refresh a session that is about to expire before sending with its token.
    bool refreshFirst = false;

    void addQuery(QString key, QString value) { query.append({std::move(key), std::move(value)}); }
    void setHeader(QByteArray name, QByteArray value) { headers.append({std::move(name), std::move(value)}); }
};
