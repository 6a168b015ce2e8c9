#pragma once
#include "functions/ServerFunction.h"

#include <map>
#include <string>

// Every server function by name (lower case with hyphens).
class FunctionRegistry {
public:
    static FunctionRegistry standard();
    void add(const std::string& name, ServerFunction function);
    const ServerFunction* find(const std::string& name) const;

private:
    std::map<std::string, ServerFunction> _functions;
};
