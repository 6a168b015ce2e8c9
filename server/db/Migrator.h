#pragma once
#include "db/Migration.h"

#include <vector>

class Database;

// Applies the numbered migrations that the database has not seen yet.
class Migrator {
  public:
    static std::vector<Migration> all();
    static void apply(Database& db, const std::vector<Migration>& migrations);
};
