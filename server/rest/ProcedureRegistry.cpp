#include "rest/ProcedureRegistry.h"

#include "rest/procedures/ProcedureList.h"

#include <stdexcept>

ProcedureRegistry ProcedureRegistry::standard() {
    ProcedureRegistry registry;
    // Registration point: one line per file under rest/procedures.
    procedures::addSessionProcedures(registry);
    procedures::addConsentProcedures(registry);
    procedures::addBankProcedures(registry);
    return registry;
}

void ProcedureRegistry::add(const std::string& name, Procedure procedure) {
    if (!_procedures.emplace(name, std::move(procedure)).second)
        throw std::logic_error("procedure registered twice: " + name);
}

const Procedure* ProcedureRegistry::find(const std::string& name) const {
    const auto it = _procedures.find(name);
    return it == _procedures.end() ? nullptr : &it->second;
}
