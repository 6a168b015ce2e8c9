#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A reply that breaks a reading rule. It fails the whole reply; the repositories' guard reports it
// like any other reply the app cannot use.
class ReadError : public std::runtime_error {
  public:
    explicit ReadError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The reading rules every record's fromJson uses: strict for required texts, lenient for what may
// be missing, and never silent about a value of the wrong type.
namespace JsonRead {

// Must be a JSON string; anything else (also a missing key) throws ReadError.
QString requiredText(const QJsonObject& object, const QString& key);
// A JSON string, or none when null or missing; any other type throws ReadError.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key);
// optionalText with a default for none.
QString textOr(const QJsonObject& object, const QString& key, const QString& fallback = {});
// A JSON number cut toward zero, or 0 when null or missing; any other type throws ReadError.
int count(const QJsonObject& object, const QString& key);
// count with another value for missing or null.
int countOr(const QJsonObject& object, const QString& key, int fallback);
// A JSON number cut toward zero that must be there.
int requiredCount(const QJsonObject& object, const QString& key);
// A JSON number as a real, or none when null or missing; any other type throws ReadError.
std::optional<double> optionalReal(const QJsonObject& object, const QString& key);
// An ISO 8601 date-time text, or none for anything else (missing, null, not a text, not a date):
// a date that cannot be read is no date, not a broken reply.
std::optional<QDateTime> dateTime(const QJsonObject& object, const QString& key);
// True only for the JSON literal true.
bool flag(const QJsonObject& object, const QString& key);
// Null or missing reads as empty; otherwise a JSON array whose elements become their text (a
// string as it is, a number as its decimal text). Anything else throws ReadError.
QStringList textList(const QJsonObject& object, const QString& key);
// Null or missing reads as empty; otherwise a JSON array of objects. Anything else throws ReadError.
QList<QJsonObject> objectList(const QJsonObject& object, const QString& key);
// A whole reply that must be a JSON array of objects (null included throws ReadError).
QList<QJsonObject> objectList(const QJsonValue& reply);
// A whole reply that must be a JSON array of objects, each read with Record::fromJson.
template <typename Record> QList<Record> readEach(const QJsonValue& reply) {
    QList<Record> records;
    for (const QJsonObject& object : objectList(reply))
        records << Record::fromJson(object);
    return records;
}

} // namespace JsonRead
