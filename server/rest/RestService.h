#pragma once
#include "core/ApiError.h"
#include "db/SqlValue.h"
#include "db/TableSpec.h"
#include "http/Caller.h"
#include "rest/Query.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class Clock;
class Database;
class SchemaRegistry;

// What a write answers with. A write that must answer exactly one row and changed none or several
// is refused and undone, so the client is never told of a failure that was kept.
enum class Returning { Nothing, Rows, OneRow };

// Table reads and writes of the data API. Access is decided here, per table, from the caller;
// names come from the schema registry and every value is bound.
class RestService {
  public:
    RestService(Database& db, const SchemaRegistry& schema, const Clock& clock);

    const TableSpec& table(const std::string& name) const;
    nlohmann::json select(const Caller& caller, const TableSpec& table, const Query& query);
    nlohmann::json insert(const Caller& caller, const TableSpec& table, const nlohmann::json& body,
                          const Query& query, Returning returning);
    nlohmann::json update(const Caller& caller, const TableSpec& table, const nlohmann::json& body,
                          const Query& query, Returning returning);
    nlohmann::json remove(const Caller& caller, const TableSpec& table, const Query& query,
                          Returning returning);

    // The refusal of a single-object request whose result is not exactly one row.
    static ApiError notOneRow(std::size_t rows);

  private:
    struct Where {
        std::string sql;
        std::vector<SqlValue> params;
    };

    void requireRead(const Caller& caller, const TableSpec& table) const;
    void requireWrite(const Caller& caller, const TableSpec& table, bool allowed) const;
    const ColumnSpec& column(const TableSpec& table, const std::string& name) const;
    Where where(const Caller& caller, const TableSpec& table, const std::vector<Filter>& filters) const;
    std::vector<nlohmann::json> fetch(const TableSpec& table, const std::vector<std::string>& columns,
                                      const Where& where, const std::vector<OrderSpec>& order,
                                      std::optional<long> limit, long offset) const;
    // The relation to an embedded table, after checking its names and the caller's access.
    Relation checkedRelation(const Caller& caller, const TableSpec& root, const EmbedSpec& embed,
                             const std::vector<Filter>& filters) const;
    bool attachEmbed(const Caller& caller, const TableSpec& root, const EmbedSpec& embed,
                     const std::vector<Filter>& filters, nlohmann::json& row) const;
    std::vector<std::string> outputColumns(const TableSpec& table, bool all,
                                           const std::vector<std::string>& names) const;
    SqlValue bindJson(const TableSpec& table, const ColumnSpec& column, const nlohmann::json& value) const;
    nlohmann::json readBack(const Caller& caller, const TableSpec& table, const Query& query,
                            const std::vector<SqlValue>& keys);
    // The rows a write answers with, read inside its transaction; throws (and so undoes the write)
    // when one row was wanted and the write changed another number.
    nlohmann::json written(const Caller& caller, const TableSpec& table, const Query& query,
                           const std::vector<SqlValue>& keys, Returning returning);

    Database& _db;
    const SchemaRegistry& _schema;
    const Clock& _clock;
};
