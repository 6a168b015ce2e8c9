/*
 * Reads backend reply bodies: parseJson accepts any JSON value including bare scalars, parseObject
 * demands an object, and one decoder per service turns a refused reply into its typed error. The
 * error decoders share text and firstText, which take fields sent as strings, numbers, booleans or
 * nested JSON and fall back through alternative keys, and errorBody, which makes a refusal without
 * a JSON object body a TransportError. Function replies are read by media type, so non-JSON
 * answers come back as text.
 */
#include "backend/ReplyDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace replies {

namespace {

// Error fields arrive as text, number or null depending on the service and its version.
QString text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // Whole numbers print exactly and fractions are truncated: 404 gives "404", 2.5 gives "2";
    // null and undefined give empty text.
    if (value.isDouble())
        return QString::number(value.toInteger(static_cast<qint64>(value.toDouble())));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject() || value.isArray())
        return QString::fromUtf8(value.isObject()
                                     ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // Empty text counts as absent, so a null or empty field falls through to the next key.
        const QString value = text(object.value(QLatin1String(key)));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QJsonObject errorBody(const HttpReply& reply, const char* service) {
    const QJsonValue value = parseJson(reply.body);
    // Example: a 502 with an HTML page becomes "storage answered 502 without an error body".
    if (!value.isObject())
        throw TransportError(QStringLiteral("%1 answered %2 without an error body")
                                 .arg(QLatin1String(service))
                                 .arg(reply.status));
    return value.toObject();
}

} // namespace

QJsonValue parseJson(const QByteArray& body) {
    // Empty or blank bodies and the literal null both decode to Null.
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    // QJsonDocument holds only objects and arrays: wrapping the text reads scalars as well.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    // The size check rejects bodies that hold several values once wrapped, such as "1,2".
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw TransportError(QStringLiteral("the backend's reply is not valid JSON"));
    return document.array().first();
}

QJsonObject parseObject(const QByteArray& body) {
    const QJsonValue value = parseJson(body);
    if (!value.isObject())
        throw TransportError(QStringLiteral("the backend's reply is not a JSON object"));
    return value.toObject();
}

AuthError authError(const HttpReply& reply) {
    const QJsonObject body = errorBody(reply, "auth");
    // The versioned body has code/message; older servers send error/error_description or msg.
    QString code = firstText(body, {"code", "error_code"});
    // A numeric code equal to the HTTP status adds nothing, so the error field is tried: status
    // 400 with code 400 falls back to error.
    if (code.isEmpty() || code == QString::number(reply.status))
        code = text(body.value(QLatin1String("error")));
    QString message = firstText(body, {"message", "msg", "error_description"});
    if (message.isEmpty())
        message = QStringLiteral("authentication failed (%1)").arg(reply.status);
    const QByteArray headerCode = reply.header(QByteArrayLiteral("x-sb-error-code"));
    // The header is the last source, used only when the body named no code at all.
    if (code.isEmpty() && !headerCode.isEmpty())
        code = QString::fromUtf8(headerCode);
    return AuthError(reply.status, code, message);
}

DataApiError dataApiError(const HttpReply& reply) {
    const QJsonObject body = errorBody(reply, "data API");
    QString message = text(body.value(QLatin1String("message")));
    if (message.isEmpty())
        message = QStringLiteral("data API error (%1)").arg(reply.status);
    return DataApiError(reply.status, text(body.value(QLatin1String("code"))), message,
                        text(body.value(QLatin1String("details"))), text(body.value(QLatin1String("hint"))));
}

StorageError storageError(const HttpReply& reply) {
    const QJsonObject body = errorBody(reply, "storage");
    QString statusCode = text(body.value(QLatin1String("statusCode")));
    // statusCode falls back to the HTTP status, and the default message quotes it.
    if (statusCode.isEmpty())
        statusCode = QString::number(reply.status);
    QString message = text(body.value(QLatin1String("message")));
    if (message.isEmpty())
        message = QStringLiteral("storage error (%1)").arg(statusCode);
    return StorageError(reply.status, statusCode, firstText(body, {"code", "error"}), message);
}

FunctionError functionError(const HttpReply& reply) {
    QJsonValue details;
    // A body that is not JSON is kept as text so the function's answer is not lost; an empty body
    // gives Null.
    try {
        details = parseJson(reply.body);
    } catch (const TransportError&) {
        details = QString::fromUtf8(reply.body);
    }
    return FunctionError(reply.status, details, isRelayError(reply));
}

bool isRelayError(const HttpReply& reply) {
    // A missing header reads as empty, so only "true" in any case marks a relay failure.
    return reply.header(QByteArrayLiteral("x-relay-error")).trimmed().toLower() == "true";
}

QJsonValue functionValue(const HttpReply& reply) {
    if (reply.body.isEmpty())
        return QJsonValue(QJsonValue::Null);
    const QByteArray type = reply.mediaType();
    // mediaType is lowercased without parameters, so "Application/JSON; charset=utf-8" matches, as
    // does application/problem+json; malformed JSON here throws TransportError.
    if (type == "application/json" || type.endsWith("+json"))
        return parseJson(reply.body);
    return QString::fromUtf8(reply.body);
}

} // namespace replies
