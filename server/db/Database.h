#pragma once
#include "db/SqlValue.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The one SQLite connection (WAL, synchronous=FULL). Every use holds its recursive lock, so a
// transaction and the reads inside it see one consistent state.
//
// Statements are prepared once and kept, keyed by their text, for the most recently used
// kCachedStatements texts: compiling the SQL cost more than running it on a small read. The cache
// is guarded by the same lock, and a statement is never in use twice at once because query() and
// execute() run theirs to the end before returning.
class Database {
  public:
    static constexpr std::size_t kCachedStatements = 64;

    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(_mutex); }
    // The lock only if no other thread holds it: lets a check see that slow work runs unlocked.
    std::unique_lock<std::recursive_mutex> tryLock() { return std::unique_lock(_mutex, std::try_to_lock); }
    // Only while holding lock(): the connection has no mutex of its own.
    sqlite3* handle() { return _db; }

    void exec(const std::string& sql);
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Runs a statement and returns the number of rows it changed.
    int execute(const std::string& sql, const std::vector<SqlValue>& params = {});

  private:
    struct Cached {
        sqlite3_stmt* stmt;
        std::list<std::string>::iterator use; // its place in _uses, most recent first
    };
    sqlite3_stmt* prepared(const std::string& sql);

    sqlite3* _db = nullptr;
    std::unordered_map<std::string, Cached> _statements;
    std::list<std::string> _uses;
    std::recursive_mutex _mutex;
};
