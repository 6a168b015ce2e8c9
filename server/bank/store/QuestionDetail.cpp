#include "bank/store/QuestionDetail.h"

#include "bank/store/BankSql.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

namespace panelwise::bank {

namespace {

using nlohmann::json;

const std::string detailSql =
    "SELECT q.id, q.code, q.question_text, q.question_format, q.difficulty, q.is_advanced, t.name, "
    "q.specialty_specific, q.guidance, q.expected_elements, q.common_mistakes, q.followups, "
    "q.reference_links, "
    "q.competencies, c.name, q.review_due_at FROM interview_questions q" +
    std::string(sql::questionJoins) +
    "LEFT JOIN interview_topics t ON t.id = q.topic_id WHERE q.id = ?1 AND q.status = 'published' AND" +
    sql::visibleCategory;

const std::string specialtiesSql =
    "SELECT s.name FROM interview_question_specialties qs JOIN specialties s ON s.code = qs.specialty_code "
    "WHERE qs.question_id = ?1 ORDER BY s.sort_order";

json optionalText(const SqlValue& value) {
    return isNull(value) ? json() : json(textOf(value));
}

// The stored elements carry their key words for the assessor; a candidate sees their texts.
json elementTexts(const std::string& stored) {
    json texts = json::array();
    for (const json& element : json::parse(stored)) {
        texts.push_back(element.at("text"));
    }
    return texts;
}

json specialtyNames(Database& db, const std::string& id) {
    json names = json::array();
    for (const SqlRow& row : db.query(specialtiesSql, {id})) {
        names.push_back(textOf(row[0]));
    }
    return names;
}

} // namespace

json QuestionDetail::run(Database& db, const std::string& id) {
    const auto rows = db.query(detailSql, {id});
    if (rows.empty()) {
        return nullptr;
    }
    const SqlRow& row = rows.front();
    return {{"id", textOf(row[0])},
            {"code", textOf(row[1])},
            {"question_text", textOf(row[2])},
            {"question_format", textOf(row[3])},
            {"difficulty", intOf(row[4])},
            {"is_advanced", intOf(row[5]) != 0},
            {"subcategory_name", optionalText(row[6])},
            {"specialty_specific", intOf(row[7]) != 0},
            {"guidance", textOf(row[8])},
            {"expected_elements", elementTexts(textOf(row[9]))},
            {"common_mistakes", json::parse(textOf(row[10]))},
            {"followups", json::parse(textOf(row[11]))},
            {"references", json::parse(textOf(row[12]))},
            {"competencies", json::parse(textOf(row[13]))},
            {"specialties", specialtyNames(db, id)},
            {"category_name", textOf(row[14])},
            {"review_due_at", optionalText(row[15])}};
}

} // namespace panelwise::bank
