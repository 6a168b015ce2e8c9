#pragma once
#include "rest/Procedure.h"

#include <map>
#include <string>

// Every remote procedure by name.
class ProcedureRegistry {
public:
    static ProcedureRegistry standard();
    void add(const std::string& name, Procedure procedure);
    const Procedure* find(const std::string& name) const;

private:
    std::map<std::string, Procedure> _procedures;
};
