#include "rest/QueryParser.h"

#include "core/ApiError.h"

#include <cstdlib>

namespace {
ApiError parseError(const std::string& message, const std::string& details) {
    return ApiError::rest(400, "PGRST100", message, details);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at commas that are outside parentheses.
std::vector<std::string> splitTopLevel(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        if (c == ')')
            --depth;
        if (depth < 0)
            throw parseError("failed to parse select parameter (" + text + ")", "unbalanced parentheses");
        if (c == ',' && depth == 0) {
            parts.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (depth != 0)
        throw parseError("failed to parse select parameter (" + text + ")", "unbalanced parentheses");
    parts.push_back(trim(current));
    return parts;
}

long parseCount(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0)
        throw parseError("failed to parse " + name + " parameter (" + text + ")",
                         "expected a non-negative integer");
    return value;
}

EmbedSpec parseEmbed(const std::string& item) {
    const auto open = item.find('(');
    if (item.back() != ')')
        throw parseError("failed to parse select parameter (" + item + ")", "expected ')'");
    EmbedSpec embed;
    std::string head = item.substr(0, open);
    if (const auto bang = head.find('!'); bang != std::string::npos) {
        const std::string hint = head.substr(bang + 1);
        if (hint != "inner" && hint != "left")
            throw parseError("failed to parse select parameter (" + item + ")",
                             "unknown embedding hint " + hint);
        embed.inner = hint == "inner";
        head = head.substr(0, bang);
    }
    embed.table = trim(head);
    const SelectSpec inside = QueryParser::parseSelect(item.substr(open + 1, item.size() - open - 2));
    if (!inside.embeds.empty())
        throw parseError("failed to parse select parameter (" + item + ")",
                         "only one level of embedding is supported");
    embed.all = inside.all;
    embed.columns = inside.columns;
    return embed;
}
} // namespace

SelectSpec QueryParser::parseSelect(const std::string& text) {
    SelectSpec selection;
    selection.all = false;
    for (const std::string& item : splitTopLevel(text)) {
        if (item.empty())
            throw parseError("failed to parse select parameter (" + text + ")", "empty column name");
        if (item == "*")
            selection.all = true;
        else if (item.find('(') != std::string::npos)
            selection.embeds.push_back(parseEmbed(item));
        else
            selection.columns.push_back(item);
    }
    return selection;
}

std::vector<std::string> QueryParser::parseList(const std::string& text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        throw parseError("failed to parse filter (in." + text + ")", "expected a list in parentheses");
    std::vector<std::string> values;
    const std::string inner = text.substr(1, text.size() - 2);
    if (inner.empty())
        return values;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (quoted && c == '\\' && i + 1 < inner.size()) {
            current += inner[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            values.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted)
        throw parseError("failed to parse filter (in." + text + ")", "unterminated quote");
    values.push_back(current);
    return values;
}

Filter QueryParser::parseFilter(const std::string& key, const std::string& value) {
    Filter filter;
    if (const auto dot = key.rfind('.'); dot != std::string::npos) {
        filter.table = key.substr(0, dot);
        filter.column = key.substr(dot + 1);
    } else {
        filter.column = key;
    }
    const auto dot = value.find('.');
    const std::string op = value.substr(0, dot);
    const std::string operand = dot == std::string::npos ? std::string() : value.substr(dot + 1);
    if (dot == std::string::npos)
        throw parseError("failed to parse filter (" + value + ")", "expected an operator such as eq.");
    if (op == "eq" || op == "neq") {
        filter.op = op == "eq" ? FilterOp::Eq : FilterOp::Neq;
        filter.values = {operand};
    } else if (op == "in") {
        filter.op = FilterOp::In;
        filter.values = parseList(operand);
    } else if (op == "is") {
        if (operand != "null" && operand != "true" && operand != "false")
            throw parseError("failed to parse filter (" + value + ")", "is. takes null, true or false");
        filter.op = FilterOp::Is;
        filter.values = {operand};
    } else {
        throw parseError("failed to parse filter (" + value + ")", "unknown operator " + op);
    }
    return filter;
}

std::vector<OrderSpec> QueryParser::parseOrder(const std::string& text) {
    std::vector<OrderSpec> order;
    for (const std::string& item : splitTopLevel(text)) {
        OrderSpec term;
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const auto dot = item.find('.', start);
            parts.push_back(item.substr(start, dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        term.column = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "asc" || parts[i] == "desc")
                term.descending = parts[i] == "desc";
            else if (parts[i] == "nullsfirst" || parts[i] == "nullslast")
                term.nullsFirst = parts[i] == "nullsfirst";
            else
                throw parseError("failed to parse order (" + text + ")", "unknown direction " + parts[i]);
        }
        if (term.column.empty())
            throw parseError("failed to parse order (" + text + ")", "empty column name");
        order.push_back(term);
    }
    return order;
}

Query QueryParser::parse(const std::multimap<std::string, std::string>& params) {
    Query query;
    for (const auto& [key, value] : params) {
        if (key == "select")
            query.select = parseSelect(value);
        else if (key == "order")
            query.order = parseOrder(value);
        else if (key == "limit")
            query.limit = parseCount("limit", value);
        else if (key == "offset")
            query.offset = parseCount("offset", value);
        else if (key == "columns" || key == "on_conflict")
            continue;
        else
            query.filters.push_back(parseFilter(key, value));
    }
    return query;
}
