#include "data/SecureWithdrawalStore.h"

#include "platform/SecureStore.h"

const QString& SecureWithdrawalStore::key() {
    static const QString key = QStringLiteral("panelwise.unsaved_withdrawals");
    return key;
}

SecureWithdrawalStore::SecureWithdrawalStore(platform::SecureStore* store) : m_store(store) {}

QCoro::Task<std::optional<QString>> SecureWithdrawalStore::read() {
    if (!m_store)
        co_return std::nullopt;
    std::optional<QString> text = co_await m_store->read(key());
    co_return text;
}

QCoro::Task<void> SecureWithdrawalStore::write(std::optional<QString> text) {
    if (!m_store)
        co_return;
    if (text)
        co_await m_store->write(key(), *text);
    else
        co_await m_store->remove(key());
}
