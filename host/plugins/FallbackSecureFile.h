#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace host {

// The owner-only file that keeps the few values that are not secrets when the machine has no
// keychain. The folder is made readable by the owner only (0700) and the file is replaced
// atomically with owner-only permissions (0600). A damaged file reads as empty rather than
// stopping the app; the next write replaces it.
class FallbackSecureFile {
  public:
    explicit FallbackSecureFile(QString folder);

    QString filePath() const;

    std::optional<QString> read(const QString& key) const;
    // Both throw platform::SecureStoreError when the file cannot be written.
    void write(const QString& key, const QString& value);
    void remove(const QString& key);

  private:
    QJsonObject load() const;
    void save(const QJsonObject& values);

    QString folder_;
};

} // namespace host
