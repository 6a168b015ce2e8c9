#pragma once
#include "db/SqlValue.h"

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

// The one SQLite connection (WAL, synchronous=FULL). Every use holds its recursive lock, so a
// transaction and the reads inside it see one consistent state.
class Database {
  public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(_mutex); }
    // The lock only if no other thread holds it: lets a check see that slow work runs unlocked.
    std::unique_lock<std::recursive_mutex> tryLock() { return std::unique_lock(_mutex, std::try_to_lock); }
    sqlite3* handle() { return _db; }

    void exec(const std::string& sql);
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Runs a statement and returns the number of rows it changed.
    int execute(const std::string& sql, const std::vector<SqlValue>& params = {});

  private:
    sqlite3* _db = nullptr;
    std::recursive_mutex _mutex;
};
