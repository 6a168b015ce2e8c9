#pragma once

class ProcedureRegistry;

namespace procedures {
void addSessionProcedures(ProcedureRegistry& registry);
void addConsentProcedures(ProcedureRegistry& registry);
void addBankProcedures(ProcedureRegistry& registry);
void addPracticeProcedures(ProcedureRegistry& registry);
void addCvProcedures(ProcedureRegistry& registry);
void addUspProcedures(ProcedureRegistry& registry);
void addJobProcedures(ProcedureRegistry& registry);
} // namespace procedures
