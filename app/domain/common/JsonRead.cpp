#include "domain/common/JsonRead.h"

#include <QJsonArray>
#include <QJsonValue>

namespace JsonRead {

QString requiredText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw ReadError(QStringLiteral("'%1' is not a text").arg(key));
    return value.toString();
}

QString optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

int count(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isDouble() ? static_cast<int>(value.toDouble()) : 0;
}

bool flag(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

QStringList textList(const QJsonObject& object, const QString& key) {
    QStringList texts;
    for (const QJsonValue& entry : object.value(key).toArray())
        if (entry.isString())
            texts << entry.toString();
    return texts;
}

QList<QJsonObject> objectList(const QJsonValue& reply) {
    if (!reply.isArray())
        throw ReadError(QStringLiteral("the reply is not a list"));
    QList<QJsonObject> objects;
    const QJsonArray rows = reply.toArray();
    objects.reserve(rows.size());
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            throw ReadError(QStringLiteral("a list entry is not an object"));
        objects << row.toObject();
    }
    return objects;
}

} // namespace JsonRead
