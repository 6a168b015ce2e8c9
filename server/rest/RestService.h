#pragma once
#include "db/SqlValue.h"
#include "db/TableSpec.h"
#include "http/Caller.h"
#include "rest/Query.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct ServerContext;

// Table reads and writes of the data API. Access is decided here, per table, from the caller;
// names come from the schema registry and every value is bound.
class RestService {
public:
    explicit RestService(ServerContext& ctx);

    const TableSpec& table(const std::string& name) const;
    nlohmann::json select(const Caller& caller, const TableSpec& table, const Query& query);
    nlohmann::json insert(const Caller& caller, const TableSpec& table, const nlohmann::json& body,
                          const Query& query, bool returnRows);
    nlohmann::json update(const Caller& caller, const TableSpec& table, const nlohmann::json& body,
                          const Query& query, bool returnRows);
    nlohmann::json remove(const Caller& caller, const TableSpec& table, const Query& query, bool returnRows);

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

    ServerContext& _ctx;
};
