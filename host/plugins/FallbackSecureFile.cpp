/*
 * Keeps string values under string keys in one JSON object in a single file inside the given
 * folder. Nothing is cached: each read, write and remove loads the whole file again, and write and
 * remove save the whole object back. load turns a missing, oversized, unparsable or non-object
 * file into an empty object. save throws SecureStoreError at the first step that fails.
 */
#include "host/plugins/FallbackSecureFile.h"

#include "platform/SecureStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace host {

namespace {

// The file holds an identifier and a short queue; anything far larger is not ours.
constexpr qint64 kLargestFile = 1024 * 1024;

// Read and write for the owner only; the folder also gets execute so that the owner can enter it.
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

} // namespace

FallbackSecureFile::FallbackSecureFile(QString folder) : folder_(std::move(folder)) {}

QString FallbackSecureFile::filePath() const {
    return QDir(folder_).filePath(QStringLiteral("store.json"));
}

// A key holding a non-string JSON value, such as a number, reads as absent.
std::optional<QString> FallbackSecureFile::read(const QString& key) const {
    const QJsonValue value = load().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void FallbackSecureFile::write(const QString& key, const QString& value) {
    QJsonObject values = load();
    // insert replaces any earlier value of the same key.
    values.insert(key, value);
    save(values);
}

void FallbackSecureFile::remove(const QString& key) {
    QJsonObject values = load();
    // Removing an absent key never touches the disk, so it cannot fail even when the folder is
    // unwritable.
    if (!values.contains(key))
        return;
    values.remove(key);
    save(values);
}

QJsonObject FallbackSecureFile::load() const {
    QFile file(filePath());
    // The size is checked before reading, so a file over 1 MiB is never loaded; it reads as empty,
    // and a later write then keeps only its own key.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

void FallbackSecureFile::save(const QJsonObject& values) {
    if (!QDir().mkpath(folder_) || !QFile::setPermissions(folder_, kOwnerFolder))
        throw platform::SecureStoreError("cannot prepare the folder of the local store");
    // QSaveFile writes to a temporary file, and commit renames it over the target, so a failed
    // save leaves the old file whole.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        throw platform::SecureStoreError("cannot open the local store for writing");
    // Restrict the new file before any value is written to it.
    file.setPermissions(kOwnerFile);
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw platform::SecureStoreError("cannot write the local store");
    // Sets the mode once more on the final path after the rename.
    if (!QFile::setPermissions(filePath(), kOwnerFile))
        throw platform::SecureStoreError("cannot restrict the local store to its owner");
}

} // namespace host
