/*
 * Reads one value from the server's SQLite file through a separate read-only connection that is
 * opened and closed within the call.
 */
#include "support/DatabaseRead.h"

#include <sqlite3.h>
#include <stdexcept>

std::string firstSqlValue(const std::string& databasePath, const std::string& sql) {
    sqlite3* db = nullptr;
    // The handle is closed even when opening fails, because SQLite can hand one back anyway.
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + databasePath);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(error);
    }
    std::string out;
    // No row and a NULL cell both give an empty string.
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}
