#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace platform {

struct SecureStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The operating system's secure key-value store. Every call may throw SecureStoreError.
class SecureStore {
  public:
    virtual ~SecureStore() = default;
    // False when the operating system offers no keychain and values live in an owner-only
    // file instead. Such a store keeps only keys that are not secrets (see isFallbackKey) and
    // refuses every other key with SecureStoreError, so that a secret is never written in the clear.
    virtual bool isKeychainBacked() const = 0;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;

    static bool isFallbackKey(const QString& key) {
        return key == QStringLiteral("panelwise.installation_id") ||
               key == QStringLiteral("panelwise.unsaved_withdrawals");
    }
};

} // namespace platform
