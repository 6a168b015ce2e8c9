#include "bank/store/QuestionCatalogue.h"

#include "bank/store/BankSql.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

#include <map>

namespace panelwise::bank {

namespace {

using nlohmann::json;

SqlValue optional(const std::optional<std::string>& value) {
    return value ? SqlValue(*value) : SqlValue(nullptr);
}

std::string countQuestions(const std::string& condition) {
    return "(SELECT COUNT(*) FROM interview_questions q WHERE " + condition + " AND " +
           sql::specialtyFilter(2) + ")";
}

// The categories with their counts; personal questions are those the bank lists (not tied to a job).
std::string categoriesSql() {
    return "SELECT c.id, c.number, c.code, c.name, c.emphasis, c.expectation, " +
           countQuestions("q.category_id = c.id AND q.status = 'published'") + ", " +
           countQuestions("q.category_id = c.id AND q.status = 'in_review'") +
           ", (SELECT COUNT(*) FROM personalised_question_bank p WHERE p.user_id = ?3 AND p.category_id = "
           "c.id "
           "AND p.application_id IS NULL AND p.tag IN ('cv_specific', 'usp_based')) "
           "FROM interview_categories c JOIN interview_pathways w ON w.code = c.pathway_code "
           "WHERE" +
           std::string(sql::visibleCategory) +
           "AND (?1 IS NULL OR c.pathway_code = ?1) "
           "ORDER BY w.sort_order, c.number";
}

std::string topicsSql() {
    return "SELECT t.category_id, t.code, t.name, " +
           countQuestions("q.topic_id = t.id AND q.status = 'published'") +
           " FROM interview_topics t JOIN interview_categories c ON c.id = t.category_id "
           "JOIN interview_pathways w ON w.code = c.pathway_code "
           "WHERE" +
           std::string(sql::visibleCategory) +
           "AND (?1 IS NULL OR c.pathway_code = ?1) "
           "ORDER BY t.sort_order";
}

} // namespace

json QuestionCatalogue::run(Database& db, const std::optional<std::string>& pathway,
                            const std::optional<std::string>& specialty, const std::string& userId) {
    std::map<std::string, json> topics;
    for (const SqlRow& row : db.query(topicsSql(), {optional(pathway), optional(specialty)})) {
        json& list = topics[textOf(row[0])];
        list.push_back({{"code", textOf(row[1])}, {"name", textOf(row[2])}, {"published", intOf(row[3])}});
    }
    json categories = json::array();
    for (const SqlRow& row : db.query(categoriesSql(), {optional(pathway), optional(specialty), userId})) {
        const auto found = topics.find(textOf(row[0]));
        categories.push_back({{"number", intOf(row[1])},
                              {"code", textOf(row[2])},
                              {"name", textOf(row[3])},
                              {"emphasis", intOf(row[4])},
                              {"expectation", textOf(row[5])},
                              {"published", intOf(row[6])},
                              {"in_review", intOf(row[7])},
                              {"personal", intOf(row[8])},
                              {"subcategories", found == topics.end() ? json::array() : found->second}});
    }
    return categories;
}

} // namespace panelwise::bank
