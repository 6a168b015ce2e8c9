#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <any>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

class Container;

// A kept-alive shared instance, created on its first read.
template <typename T> struct Provider {
    using Value = T;
    std::function<std::shared_ptr<T>(Container&)> create;
};

// How long an asynchronous entry lives once something has watched it.
enum class EntryLife {
    untilContainerGoes, // later watches share what was loaded; only invalidate loads again
    whileWatched,       // disposed with its last watch, so the next watch loads afresh
};

// An asynchronous value, loaded on first watch and reloaded by invalidate. Kept until the
// container goes unless `life` says otherwise.
template <typename T> struct AsyncProvider {
    using Value = T;
    std::function<QCoro::Task<T>(Container&)> load;
    EntryLife life = EntryLife::untilContainerGoes;
};

// A family of asynchronous values keyed by value. An entry is disposed as soon as nothing
// watches it, so watching the key again loads afresh, unless `life` keeps it.
template <typename K, typename T> struct AsyncFamily {
    using Key = K;
    using Value = T;
    std::function<QCoro::Task<T>(Container&, K)> load;
    EntryLife life = EntryLife::whileWatched;
};

// Non-template half of an asynchronous entry: its change signal and watcher count.
class AsyncEntryBase : public QObject {
    Q_OBJECT
  public:
    bool isLoading() const { return m_loading; }
    std::exception_ptr error() const { return m_error; }
    int watchers() const { return m_watchers; }

  Q_SIGNALS:
    void changed();

  protected:
    friend class Container;
    template <typename T> friend class Watch;
    bool m_loading = true;
    std::exception_ptr m_error;
    int m_watchers = 0;
    quint64 m_generation = 0;
    std::function<void()> m_reload;
    std::function<void()> m_dispose; // set for entries that live only while watched
};

template <typename T> class AsyncEntry final : public AsyncEntryBase {
  public:
    const std::optional<T>& data() const { return m_data; }

  private:
    friend class Container;
    std::optional<T> m_data;
};

// RAII watch of an asynchronous entry. While it lives the entry stays; its `notifier()` emits
// `changed` whenever the state moves (loading, data, error).
template <typename T> class Watch {
  public:
    Watch() = default;
    explicit Watch(std::shared_ptr<AsyncEntry<T>> entry) : m_entry(std::move(entry)) {
        if (m_entry)
            ++m_entry->m_watchers;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    Watch(Watch&& other) noexcept : m_entry(std::move(other.m_entry)) {}
    Watch& operator=(Watch&& other) noexcept {
        if (this != &other) {
            release();
            m_entry = std::move(other.m_entry);
        }
        return *this;
    }
    ~Watch() { release(); }

    bool isLoading() const { return m_entry && m_entry->isLoading(); }
    std::exception_ptr error() const { return m_entry ? m_entry->error() : nullptr; }
    const std::optional<T>& data() const {
        static const std::optional<T> none;
        return m_entry ? m_entry->data() : none;
    }
    AsyncEntryBase* notifier() const { return m_entry.get(); }

  private:
    void release() {
        if (!m_entry)
            return;
        auto entry = std::move(m_entry);
        if (--entry->m_watchers == 0 && entry->m_dispose)
            entry->m_dispose();
    }
    std::shared_ptr<AsyncEntry<T>> m_entry;
};

// One per application run. Hands out one shared instance per provider, keyed entries per key, and
// lets tests replace any provider before it is first read.
class Container final {
  public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    template <typename T> std::shared_ptr<T> read(const Provider<T>& provider) {
        auto it = m_instances.find(&provider);
        if (it != m_instances.end())
            return std::any_cast<std::shared_ptr<T>>(it->second);
        auto over = m_overrides.find(&provider);
        std::shared_ptr<T> instance =
            over != m_overrides.end()
                ? std::any_cast<std::function<std::shared_ptr<T>(Container&)>>(over->second)(*this)
                : provider.create(*this);
        m_instances.emplace(&provider, instance);
        return instance;
    }

    template <typename T> void overrideWith(const Provider<T>& provider, std::shared_ptr<T> value) {
        m_overrides[&provider] =
            std::function<std::shared_ptr<T>(Container&)>([value](Container&) { return value; });
    }

    template <typename T>
    void overrideWith(const Provider<T>& provider, std::function<std::shared_ptr<T>(Container&)> create) {
        m_overrides[&provider] = std::move(create);
    }

    template <typename T>
    void overrideWith(const AsyncProvider<T>& provider, std::function<QCoro::Task<T>(Container&)> load) {
        m_overrides[&provider] = std::move(load);
    }

    template <typename K, typename T>
    void overrideWith(const AsyncFamily<K, T>& family, std::function<QCoro::Task<T>(Container&, K)> load) {
        m_overrides[&family] = std::move(load);
    }

    template <typename T> Watch<T> watch(const AsyncProvider<T>& provider) {
        auto it = m_kept.find(&provider);
        if (it != m_kept.end())
            return Watch<T>(std::static_pointer_cast<AsyncEntry<T>>(it->second));
        auto over = m_overrides.find(&provider);
        auto load = over != m_overrides.end()
                        ? std::any_cast<std::function<QCoro::Task<T>(Container&)>>(over->second)
                        : provider.load;
        auto entry = std::make_shared<AsyncEntry<T>>();
        m_kept.emplace(&provider, entry);
        std::weak_ptr<AsyncEntry<T>> weak = entry;
        entry->m_reload = [this, weak, load] {
            if (auto e = weak.lock())
                start<T>(e, [this, load] { return load(*this); });
        };
        if (provider.life == EntryLife::whileWatched) {
            const void* providerId = &provider;
            std::weak_ptr<bool> alive = m_alive;
            entry->m_dispose = [this, alive, providerId] {
                if (!alive.expired()) // not a watch that outlived the container
                    m_kept.erase(providerId);
            };
        }
        Watch<T> handle(entry);
        entry->m_reload();
        return handle;
    }

    template <typename K, typename T> Watch<T> watch(const AsyncFamily<K, T>& family, const K& key) {
        auto& entries = familyEntries<K>(&family);
        auto it = entries.find(key);
        if (it != entries.end())
            return Watch<T>(std::static_pointer_cast<AsyncEntry<T>>(it->second));
        auto over = m_overrides.find(&family);
        auto load = over != m_overrides.end()
                        ? std::any_cast<std::function<QCoro::Task<T>(Container&, K)>>(over->second)
                        : family.load;
        auto entry = std::make_shared<AsyncEntry<T>>();
        entries.emplace(key, entry);
        std::weak_ptr<AsyncEntry<T>> weak = entry;
        entry->m_reload = [this, weak, load, key] {
            if (auto e = weak.lock())
                start<T>(e, [this, load, key] { return load(*this, key); });
        };
        if (family.life == EntryLife::whileWatched) {
            const void* familyId = &family;
            std::weak_ptr<bool> alive = m_alive;
            entry->m_dispose = [this, alive, familyId, key] {
                if (alive.expired()) // a watch that outlived the container
                    return;
                auto fit = m_families.find(familyId);
                if (fit != m_families.end())
                    std::any_cast<std::map<K, std::shared_ptr<AsyncEntryBase>>&>(fit->second).erase(key);
            };
        }
        Watch<T> handle(entry);
        entry->m_reload();
        return handle;
    }

    // Reloads the entry (kept or keyed) and notifies its watchers.
    template <typename T> void invalidate(const AsyncProvider<T>& provider) {
        auto it = m_kept.find(&provider);
        if (it != m_kept.end())
            it->second->m_reload();
    }

    template <typename K, typename T> void invalidate(const AsyncFamily<K, T>& family, const K& key) {
        auto& entries = familyEntries<K>(&family);
        auto it = entries.find(key);
        if (it != entries.end())
            it->second->m_reload();
    }

    // Reloads every live key of the family.
    template <typename K, typename T> void invalidateAll(const AsyncFamily<K, T>& family) {
        std::vector<std::shared_ptr<AsyncEntryBase>> live;
        for (auto& [key, entry] : familyEntries<K>(&family))
            live.push_back(entry);
        for (auto& entry : live)
            entry->m_reload();
    }

    // Whether the provider's entry is alive (for tests of disposal).
    template <typename T> bool isAlive(const AsyncProvider<T>& provider) const {
        return m_kept.count(&provider) > 0;
    }

    // How many keys of a family are alive (for tests of disposal).
    template <typename K, typename T> int liveKeys(const AsyncFamily<K, T>& family) {
        return static_cast<int>(familyEntries<K>(&family).size());
    }

  private:
    template <typename K> std::map<K, std::shared_ptr<AsyncEntryBase>>& familyEntries(const void* family) {
        auto it = m_families.find(family);
        if (it == m_families.end())
            it = m_families.emplace(family, std::map<K, std::shared_ptr<AsyncEntryBase>>{}).first;
        return std::any_cast<std::map<K, std::shared_ptr<AsyncEntryBase>>&>(it->second);
    }

    // Runs one load; a newer load (after invalidate) makes older results irrelevant.
    template <typename T>
    void start(const std::shared_ptr<AsyncEntry<T>>& entry, std::function<QCoro::Task<T>()> makeTask) {
        const quint64 generation = ++entry->m_generation;
        entry->m_loading = true;
        Q_EMIT entry->changed();
        std::weak_ptr<AsyncEntry<T>> weak = entry;
        run<T>(weak, generation, std::move(makeTask));
    }

    template <typename T>
    static QCoro::Task<void> run(std::weak_ptr<AsyncEntry<T>> weak, quint64 generation,
                                 std::function<QCoro::Task<T>()> makeTask) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await makeTask());
        } catch (...) {
            error = std::current_exception();
        }
        auto entry = weak.lock();
        if (!entry || entry->m_generation != generation)
            co_return;
        entry->m_loading = false;
        if (error) {
            entry->m_error = error;
        } else {
            entry->m_error = nullptr;
            entry->m_data = std::move(value);
        }
        Q_EMIT entry->changed();
    }

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::map<const void*, std::any> m_instances;
    std::map<const void*, std::any> m_overrides;
    std::map<const void*, std::shared_ptr<AsyncEntryBase>> m_kept;
    std::map<const void*, std::any> m_families;
};
