#include "bank/store/BankRevision.h"

#include "db/Database.h"
#include "db/migrations/MigrationList.h"

#include <array>

namespace {

// Every table that a catalogue or a question list reads, apart from the candidate's own rows.
constexpr std::array<const char*, 6> bankTables{"interview_pathways",   "specialties",
                                                "interview_categories", "interview_topics",
                                                "interview_questions",  "interview_question_specialties"};

std::string revisionSql() {
    std::string sql = "CREATE TABLE bank_revision (id INTEGER PRIMARY KEY CHECK (id = 1), "
                      "revision INTEGER NOT NULL);\n"
                      "INSERT INTO bank_revision (id, revision) VALUES (1, random());\n";
    for (const char* table : bankTables) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            sql += std::string("CREATE TRIGGER ") + table + "_revision_" + event + " AFTER " + event +
                   " ON " + table + " BEGIN UPDATE bank_revision SET revision = random(); END;\n";
        }
    }
    return sql;
}

} // namespace

Migration migrations::m007BankRevision() {
    return {7, "bank_revision", revisionSql()};
}

namespace panelwise::bank {

std::int64_t bankRevision(Database& db) {
    return intOf(db.query("SELECT revision FROM bank_revision WHERE id = 1").at(0).at(0));
}

} // namespace panelwise::bank
