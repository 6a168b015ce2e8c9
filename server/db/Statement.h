#pragma once
#include "db/SqlValue.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement with its parameters bound; finalised when it goes.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& params);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool step();
    SqlRow row() const;

  private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};
