#include "db/SchemaRegistry.h"
#include "db/tables/TableList.h"

// The categories are readable as a reference list so that a candidate's personal questions can be
// read with their category (personalised_question_bank → interview_categories). Questions and
// model answers are reached only through the bank's procedures.
void tables::addBankTables(SchemaRegistry& registry) {
    registry.add({.name = "interview_categories",
                  .access = TableAccess::Reference,
                  .primaryKey = "id",
                  .columns = {{"id"},
                              {"pathway_code"},
                              {"number", ColumnType::Integer},
                              {"code"},
                              {"name"},
                              {"emphasis", ColumnType::Integer},
                              {"expectation"},
                              {"active", ColumnType::Boolean}}});
    registry.relate({"personalised_question_bank", "category_id", "interview_categories", "id"});
}
