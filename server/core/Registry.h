#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What the server finds by the name a request carries: server functions, procedures and tables.
// Each name is registered once; a second registration is a mistake in the code, so it stops the
// server at start instead of letting one entry shadow another.
template <typename T> class Registry {
  public:
    // `kind` names the entries in the message of a duplicate ("function", "table", …).
    explicit Registry(std::string kind) : _kind(std::move(kind)) {}

    void add(const std::string& name, T entry) {
        if (!_entries.emplace(name, std::move(entry)).second)
            throw std::logic_error(_kind + " registered twice: " + name);
    }

    const T* find(const std::string& name) const {
        const auto it = _entries.find(name);
        return it == _entries.end() ? nullptr : &it->second;
    }

    // Every name, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(_entries.size());
        for (const auto& entry : _entries)
            out.push_back(entry.first);
        return out;
    }

  private:
    std::string _kind;
    std::map<std::string, T> _entries;
};
