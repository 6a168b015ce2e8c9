#pragma once
#include "rest/Query.h"

#include <map>
#include <string>

// Reads the data API's query grammar; a malformed part throws the data API's parse error.
class QueryParser {
  public:
    static Query parse(const std::multimap<std::string, std::string>& params);
    static SelectSpec parseSelect(const std::string& text);
    static Filter parseFilter(const std::string& key, const std::string& value);
    static std::vector<OrderSpec> parseOrder(const std::string& text);
    static std::vector<std::string> parseList(const std::string& text);
};
