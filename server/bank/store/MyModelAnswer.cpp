#include "bank/store/MyModelAnswer.h"

#include "bank/store/BankSql.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

namespace panelwise::bank {

namespace {

const std::string answerSql = "SELECT a.structure, a.answer_text FROM interview_questions q" +
                              std::string(sql::questionJoins) +
                              "LEFT JOIN model_answers a ON a.question_id = q.id "
                              "WHERE q.id = ?1 AND q.status = 'published' AND" +
                              sql::visibleCategory;

} // namespace

nlohmann::json MyModelAnswer::run(Database& db, const std::string& questionId) {
    const auto rows = db.query(answerSql, {questionId});
    if (rows.empty()) {
        return {{"access", "not_found"}};
    }
    const SqlRow& row = rows.front();
    if (isNull(row[1])) {
        return {{"access", "no_answer"}};
    }
    return {{"access", "ok"}, {"answer", textOf(row[1])}, {"structure", textOf(row[0])}};
}

} // namespace panelwise::bank
