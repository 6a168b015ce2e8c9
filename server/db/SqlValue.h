#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One bound parameter or one result cell.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

inline bool isNull(const SqlValue& v) {
    return std::holds_alternative<std::nullptr_t>(v);
}
inline std::string textOf(const SqlValue& v) {
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    if (auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v))
        return std::to_string(*d);
    return {};
}
inline std::int64_t intOf(const SqlValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return 0;
}
