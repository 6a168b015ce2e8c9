#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace platform {
class SecureStore;
}

// The random identifier of this installation (a version 4 UUID), kept in the secure store.
class DeviceIdentity final {
  public:
    static constexpr const char* kStoreKey = "panelwise.installation_id";

    explicit DeviceIdentity(platform::SecureStore& store);
    ~DeviceIdentity();

    // Overlapping first calls share one read (and one write), so every caller gets the same
    // identifier. Store failures are passed to the caller; the next call tries again.
    QCoro::Task<QString> installationId();

    static bool isValidUuid(const QString& text);

  private:
    class Pending;
    QCoro::Task<QString> load();

    platform::SecureStore& m_store;
    std::optional<QString> m_id;
    std::shared_ptr<Pending> m_pending;
};
