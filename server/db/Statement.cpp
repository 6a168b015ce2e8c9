#include "db/Statement.h"

#include "db/SqlError.h"

#include <sqlite3.h>

namespace {
void bindOne(sqlite3_stmt* stmt, int index, const SqlValue& value) {
    if (auto* i = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(stmt, index, *i);
    else if (auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(stmt, index, *d);
    else if (auto* s = std::get_if<std::string>(&value))
        sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt, index);
}
} // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, const std::vector<SqlValue>& params)
    : _db(db), _stmt(stmt) {
    for (std::size_t i = 0; i < params.size(); ++i)
        bindOne(_stmt, static_cast<int>(i + 1), params[i]);
}

Statement::~Statement() {
    // A statement left stepped would hold its read transaction open until its next use.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

bool Statement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(sqlite3_extended_errcode(_db), sqlite3_errmsg(_db));
}

SqlRow Statement::row() const {
    const int count = sqlite3_column_count(_stmt);
    SqlRow out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(_stmt, i)) {
        case SQLITE_INTEGER:
            out.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(_stmt, i)));
            break;
        case SQLITE_FLOAT:
            out.emplace_back(sqlite3_column_double(_stmt, i));
            break;
        case SQLITE_NULL:
            out.emplace_back(nullptr);
            break;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, i));
            out.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, i))));
        }
        }
    }
    return out;
}
