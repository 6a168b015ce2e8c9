#pragma once
#include "db/SqlValue.h"

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One run of a prepared statement with its parameters bound. The statement itself belongs to the
// database's cache; when the run goes it is reset and its bindings cleared, ready for the next.
class Statement {
  public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, const std::vector<SqlValue>& params);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool step();
    SqlRow row() const;

  private:
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};
