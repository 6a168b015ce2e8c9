#pragma once

#include "platform/SecureStore.h"

#include <QCoroTask>
#include <QString>
#include <map>
#include <optional>

namespace test {

// An in-memory secure store for tests. `keychainBacked` decides what isKeychainBacked() answers;
// `failing` makes every call throw SecureStoreError, as a keychain without a secret service does.
// The counters let tests assert that a secret was never written.
class FakeSecureStore final : public platform::SecureStore {
  public:
    explicit FakeSecureStore(bool keychainBacked = true) : keychainBacked(keychainBacked) {}

    bool keychainBacked = true;
    bool failing = false;
    std::map<QString, QString> values;
    int reads = 0;
    int writes = 0;
    int removes = 0;

    bool isKeychainBacked() const override { return keychainBacked; }

    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        throwIfFailing();
        const auto it = values.find(key);
        if (it == values.end())
            co_return std::nullopt;
        co_return it->second;
    }

    QCoro::Task<void> write(QString key, QString value) override {
        ++writes;
        throwIfFailing();
        // Behaves like the real file fallback: without a keychain, only non-secret keys are kept.
        if (!keychainBacked && !isFallbackKey(key))
            throw platform::SecureStoreError("no keychain for a secret key");
        values[key] = value;
        co_return;
    }

    QCoro::Task<void> remove(QString key) override {
        ++removes;
        throwIfFailing();
        values.erase(key);
        co_return;
    }

    bool contains(const QString& key) const { return values.count(key) != 0; }

  private:
    void throwIfFailing() const {
        if (failing)
            throw platform::SecureStoreError("secure store unavailable");
    }
};

} // namespace test
