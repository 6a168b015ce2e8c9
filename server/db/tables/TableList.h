#pragma once

class SchemaRegistry;

namespace tables {
void addReferenceTables(SchemaRegistry& registry);
void addCandidateTables(SchemaRegistry& registry);
void addBankTables(SchemaRegistry& registry);
void addPracticeTables(SchemaRegistry& registry);
} // namespace tables
