#include "bank/store/QuestionList.h"

#include "bank/store/BankSql.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

namespace panelwise::bank {

namespace {

using nlohmann::json;

SqlValue optional(const std::optional<std::string>& value) {
    return value ? SqlValue(*value) : SqlValue(nullptr);
}

std::string listSql() {
    return "SELECT q.id, q.code, q.question_text, q.question_format, q.difficulty, q.is_advanced, t.name, "
           "q.specialty_specific FROM interview_questions q" +
           std::string(sql::questionJoins) +
           "LEFT JOIN interview_topics t ON t.id = q.topic_id "
           "WHERE q.status = 'published' AND" +
           sql::visibleCategory +
           "AND (?1 IS NULL OR c.pathway_code = ?1) AND (?2 IS NULL OR c.number = ?2) AND " +
           sql::specialtyFilter(3) +
           " AND (?4 IS NULL OR t.code = ?4) AND (?5 IS NULL OR q.question_format = ?5) "
           "ORDER BY w.sort_order, c.number, q.sort_order, q.code";
}

} // namespace

json QuestionList::run(Database& db, const QuestionFilter& filter) {
    SqlValue category = nullptr;
    if (filter.category) {
        category = std::int64_t{*filter.category};
    }
    json questions = json::array();
    for (const SqlRow& row :
         db.query(listSql(), {optional(filter.pathway), category, optional(filter.specialty),
                              optional(filter.subcategory), optional(filter.format)})) {
        questions.push_back({{"id", textOf(row[0])},
                             {"code", textOf(row[1])},
                             {"question_text", textOf(row[2])},
                             {"question_format", textOf(row[3])},
                             {"difficulty", intOf(row[4])},
                             {"is_advanced", intOf(row[5]) != 0},
                             {"subcategory_name", isNull(row[6]) ? json() : json(textOf(row[6]))},
                             {"specialty_specific", intOf(row[7]) != 0}});
    }
    return questions;
}

} // namespace panelwise::bank
