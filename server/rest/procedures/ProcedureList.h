#pragma once

class ProcedureRegistry;

namespace procedures {
void addSessionProcedures(ProcedureRegistry& registry);
void addConsentProcedures(ProcedureRegistry& registry);
} // namespace procedures
