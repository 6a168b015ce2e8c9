#include "db/Database.h"

#include "db/SqlError.h"
#include "db/Statement.h"

#include <sqlite3.h>

Database::Database(const std::string& path) {
    // Every use holds _mutex, so SQLite's own per-call mutex would only be taken uncontended.
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw SqlError(SQLITE_CANTOPEN, "cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    // A write is acknowledged only after its commit, and with FULL the commit reaches the disk
    // before that: NORMAL survives a crash of the process but may lose the last commits on power loss.
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    for (const auto& [sql, cached] : _statements)
        sqlite3_finalize(cached.stmt);
    sqlite3_close(_db);
}

sqlite3_stmt* Database::prepared(const std::string& sql) {
    const auto found = _statements.find(sql);
    if (found != _statements.end()) {
        _uses.splice(_uses.begin(), _uses, found->second.use);
        return found->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        throw SqlError(sqlite3_extended_errcode(_db), std::string(sqlite3_errmsg(_db)) + " in: " + sql);
    if (_statements.size() >= kCachedStatements) {
        const auto oldest = _statements.find(_uses.back());
        sqlite3_finalize(oldest->second.stmt);
        _statements.erase(oldest);
        _uses.pop_back();
    }
    _uses.push_front(sql);
    _statements.emplace(sql, Cached{stmt, _uses.begin()});
    return stmt;
}

void Database::exec(const std::string& sql) {
    auto guard = lock();
    char* error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqlError(sqlite3_extended_errcode(_db), message);
    }
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
    auto guard = lock();
    Statement stmt(_db, prepared(sql), params);
    std::vector<SqlRow> rows;
    while (stmt.step())
        rows.push_back(stmt.row());
    return rows;
}

int Database::execute(const std::string& sql, const std::vector<SqlValue>& params) {
    auto guard = lock();
    Statement stmt(_db, prepared(sql), params);
    while (stmt.step()) {
    }
    return sqlite3_changes(_db);
}
