#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace platform {
class SecureStore;
}

// The one secure-store entry that keeps consent withdrawals the server has not accepted yet, so
// that they survive a restart. Store failures reach the caller.
class SecureWithdrawalStore {
  public:
    static const QString& key(); // "panelwise.unsaved_withdrawals"

    // Without a store nothing is kept: read gives none and write does nothing.
    explicit SecureWithdrawalStore(platform::SecureStore* store);

    QCoro::Task<std::optional<QString>> read();
    // Stores the text; none deletes the entry.
    QCoro::Task<void> write(std::optional<QString> text);

  private:
    platform::SecureStore* m_store;
};
