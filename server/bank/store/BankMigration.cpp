#include "bank/store/BankSchema.h"
#include "db/migrations/MigrationList.h"

// The shared question bank's own tables; the loader fills them from the content at every start.
Migration migrations::m004QuestionBank() {
    return {4, "question_bank", panelwise::bank::bankSchemaSql()};
}
