#include "db/SchemaRegistry.h"
#include "db/tables/TableList.h"

// Read-only lists that every signed-in screen may read.
void tables::addReferenceTables(SchemaRegistry& registry) {
    registry.add({.name = "interview_pathways",
                  .access = TableAccess::Reference,
                  .ownerColumn = "",
                  .primaryKey = "code",
                  .columns = {{"code"},
                              {"name"},
                              {"description"},
                              {"active", ColumnType::Boolean},
                              {"sort_order", ColumnType::Integer}}});
    registry.add(
        {.name = "specialties",
         .access = TableAccess::Reference,
         .ownerColumn = "",
         .primaryKey = "code",
         .columns = {
             {"code"}, {"name"}, {"active", ColumnType::Boolean}, {"sort_order", ColumnType::Integer}}});
}
