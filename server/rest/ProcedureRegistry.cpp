#include "rest/ProcedureRegistry.h"

#include "rest/procedures/ProcedureList.h"

ProcedureRegistry ProcedureRegistry::standard() {
    ProcedureRegistry registry;
    // Registration point: one line per file under rest/procedures.
    procedures::addSessionProcedures(registry);
    procedures::addConsentProcedures(registry);
    procedures::addBankProcedures(registry);
    procedures::addPracticeProcedures(registry);
    procedures::addCvProcedures(registry);
    procedures::addUspProcedures(registry);
    procedures::addJobProcedures(registry);
    return registry;
}
