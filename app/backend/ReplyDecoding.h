#pragma once

#include "backend/BackendErrors.h"
#include "backend/HttpReply.h"

#include <QJsonValue>

// Readers of service answers. Each error reader gives the typed error of its service; a reply
// that cannot be read at all becomes TransportError, because the app cannot tell it from a
// broken connection.
namespace replies {

// Any JSON text, scalars included; an empty body is null. Throws TransportError otherwise.
QJsonValue parseJson(const QByteArray& body);
QJsonObject parseObject(const QByteArray& body);

AuthError authError(const HttpReply& reply);
DataApiError dataApiError(const HttpReply& reply);
StorageError storageError(const HttpReply& reply);
FunctionError functionError(const HttpReply& reply);
// Whether the relay in front of the functions, not the function, answered (whatever the status).
bool isRelayError(const HttpReply& reply);

// A 2xx function reply by its content type: JSON as a value, other text as a JSON string,
// nothing as null.
QJsonValue functionValue(const HttpReply& reply);

} // namespace replies
