#pragma once
#include <string>

// The first column of the first row `sql` gives (empty when none or NULL), read from the server's
// database file as a second reader beside the running server (WAL allows it).
std::string firstSqlValue(const std::string& databasePath, const std::string& sql);
