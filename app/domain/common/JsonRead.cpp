/*
 * Implements the typed field readers the records' fromJson functions use. Each reader looks up one
 * key, treats null and a missing key alike where the key may be absent, and throws ReadError
 * naming the key and the wanted type when a present value has another type. The count readers cut
 * numbers toward zero; dateTime and flag never throw. The list readers check every element, so one
 * bad element fails the whole reply.
 */
#include "domain/common/JsonRead.h"

#include <QJsonArray>
#include <cmath>

namespace JsonRead {

namespace {
// Never returns, which lets callers end a branch without a return value.
[[noreturn]] void wrongType(const QString& key, const char* wanted) {
    throw ReadError(QStringLiteral("'%1' is not %2").arg(key, QString::fromLatin1(wanted)));
}

// QJsonObject::value gives undefined for a missing key, so both JSON null and absence count as the
// same missing value.
bool absent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// The first element that is not an object throws; what names the list in the message.
QList<QJsonObject> objectsOf(const QJsonArray& array, const QString& what) {
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            throw ReadError(QStringLiteral("an element of %1 is not an object").arg(what));
        objects << element.toObject();
    }
    return objects;
}
} // namespace

QString requiredText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        wrongType(key, "a text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "a text");
    return value.toString();
}

QString textOr(const QJsonObject& object, const QString& key, const QString& fallback) {
    return optionalText(object, key).value_or(fallback);
}

int count(const QJsonObject& object, const QString& key) {
    return countOr(object, key, 0);
}

int countOr(const QJsonObject& object, const QString& key, int fallback) {
    const QJsonValue value = object.value(key);
    if (absent(value))
        return fallback;
    if (!value.isDouble())
        wrongType(key, "a number");
    // std::trunc cuts toward zero before the cast: 2.9 reads as 2, and -2.9 as -2.
    return static_cast<int>(std::trunc(value.toDouble()));
}

int requiredCount(const QJsonObject& object, const QString& key) {
    // Rejects null and a missing key too, which count would turn into 0; once the type is checked,
    // count does the conversion.
    if (!object.value(key).isDouble())
        wrongType(key, "a number");
    return count(object, key);
}

std::optional<double> optionalReal(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isDouble())
        wrongType(key, "a number");
    return value.toDouble();
}

std::optional<QDateTime> dateTime(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

bool flag(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // A non-bool value, such as the number 1 or the text "true", reads as false.
    return value.isBool() && value.toBool();
}

QStringList textList(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongType(key, "a list");
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isString())
            texts << element.toString();
        else if (element.isDouble())
            texts << QString::number(element.toDouble(), 'g', 15);
        else
            throw ReadError(QStringLiteral("an element of '%1' is not a text or a number").arg(key));
    }
    return texts;
}

QList<QJsonObject> objectList(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value))
        return {};
    if (!value.isArray())
        wrongType(key, "a list");
    // The key goes into the message in quotes, so an element error says which list held the bad
    // element.
    return objectsOf(value.toArray(), QStringLiteral("'%1'").arg(key));
}

QList<QJsonObject> objectList(const QJsonValue& reply) {
    if (!reply.isArray())
        throw ReadError(QStringLiteral("the reply is not a list"));
    return objectsOf(reply.toArray(), QStringLiteral("the reply"));
}

} // namespace JsonRead
