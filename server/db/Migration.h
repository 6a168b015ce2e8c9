#pragma once
#include <string>

// One numbered step of the schema. Applied once, in number order, inside a transaction.
struct Migration {
    int number;
    std::string name;
    std::string sql;
};
