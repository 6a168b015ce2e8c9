#pragma once

#include "host/plugins/FallbackSecureFile.h"
#include "platform/SecureStore.h"

#include <optional>

namespace host {

// The secure store over the operating system's keychain (Secret Service or KWallet on Linux,
// Credential Manager on Windows, Keychain on macOS), under the service name "Panelwise".
//
// A Linux desktop may run without any Secret Service, and then every keychain call fails. In
// that case the store keeps only the values that are not secrets (the installation identifier
// and the withdrawal queue) in an owner-only file, and refuses every other key: a session's
// refresh token is never written in the clear.
class QtKeychainSecureStore : public platform::SecureStore {
  public:
    static QString serviceName() { return QStringLiteral("Panelwise"); }

    // Whether this session offers a keychain. Asked once, on the store's first use: the question
    // crosses the session bus, which need not delay the window.
    static bool keychainAvailable();
    // The folder of the fallback file inside the user's data folder.
    static QString defaultFallbackFolder();

    // Decides the backing on first use and keeps the fallback file in the default folder.
    QtKeychainSecureStore();
    QtKeychainSecureStore(bool keychainBacked, QString fallbackFolder);

    bool isKeychainBacked() const override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

  private:
    // The fallback file, after refusing a key that must not be kept in the clear.
    FallbackSecureFile& fallbackFor(const QString& key);

    bool keychainBacked() const;

    mutable std::optional<bool> keychainBacked_;
    FallbackSecureFile fallback_;
};

} // namespace host
