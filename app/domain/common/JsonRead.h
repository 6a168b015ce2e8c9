#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A reply that breaks a reading rule. Repositories let it reach their guard, which reports a
// malformed reply like any other the app cannot use.
class ReadError : public std::runtime_error {
  public:
    explicit ReadError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The reading rules every record's fromJson uses: strict for required texts, lenient elsewhere.
namespace JsonRead {

// A text that must be there: anything but a JSON string throws ReadError.
QString requiredText(const QJsonObject& object, const QString& key);
// A text that may be missing or null (read as empty); a value of another type reads as empty too.
QString optionalText(const QJsonObject& object, const QString& key);
// A whole number: missing, null or not a number reads as 0; a real is truncated.
int count(const QJsonObject& object, const QString& key);
// True only for the JSON literal true.
bool flag(const QJsonObject& object, const QString& key);
// A list of texts: missing or not a list reads as empty; entries that are not texts are skipped.
QStringList textList(const QJsonObject& object, const QString& key);
// The elements of a reply that must be a JSON array of objects; anything else throws ReadError.
QList<QJsonObject> objectList(const QJsonValue& reply);

} // namespace JsonRead
