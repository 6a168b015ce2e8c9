#pragma once
#include <optional>
#include <string>
#include <vector>

// A data-API request as parsed from its query string, before any name is checked.
struct EmbedSpec {
    std::string table;
    bool inner = false;
    bool all = false;
    std::vector<std::string> columns;
};

struct SelectSpec {
    bool all = true;
    std::vector<std::string> columns;
    std::vector<EmbedSpec> embeds;
};

enum class FilterOp { Eq, Neq, In, Is };

struct Filter {
    std::string table; // empty for the requested table, else an embedded one
    std::string column;
    FilterOp op = FilterOp::Eq;
    std::vector<std::string> values;
};

struct OrderSpec {
    std::string column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

struct Query {
    SelectSpec select;
    std::vector<Filter> filters;
    std::vector<OrderSpec> order;
    std::optional<long> limit;
    long offset = 0;
};
