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

// Counting in one grouped pass, rather than a sub-query per category and topic, keeps the
// catalogue cheap: it is the first request of the bank screen and holds the database meanwhile.
struct Counts {
    std::map<std::string, std::int64_t> published; // by category id and by topic id
    std::map<std::string, std::int64_t> inReview;  // by category id
};

std::int64_t countOf(const std::map<std::string, std::int64_t>& counts, const std::string& key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

const std::string pathwayFilter = " AND (?1 IS NULL OR c.pathway_code = ?1) ";

const std::string questionCountsSql =
    "SELECT q.category_id, q.topic_id, q.status, COUNT(*) FROM interview_questions q "
    "JOIN interview_categories c ON c.id = q.category_id WHERE q.status IN ('published', 'in_review')" +
    pathwayFilter + "AND " + sql::specialtyFilter(2) + " GROUP BY q.category_id, q.topic_id, q.status";

// Personal questions as the bank lists them: the candidate's own, not tied to a job application.
const std::string personalCountsSql =
    "SELECT category_id, COUNT(*) FROM personalised_question_bank WHERE user_id = ?1 "
    "AND application_id IS NULL AND tag IN ('cv_specific', 'usp_based') GROUP BY category_id";

const std::string categoriesSql =
    "SELECT c.id, c.number, c.code, c.name, c.emphasis, c.expectation FROM interview_categories c "
    "JOIN interview_pathways w ON w.code = c.pathway_code WHERE" +
    std::string(sql::visibleCategory) + pathwayFilter + "ORDER BY w.sort_order, c.number";

const std::string topicsSql = "SELECT t.id, t.category_id, t.code, t.name FROM interview_topics t "
                              "JOIN interview_categories c ON c.id = t.category_id WHERE c.active = 1" +
                              pathwayFilter + "ORDER BY t.sort_order";

Counts readCounts(Database& db, const SqlValue& pathway, const SqlValue& specialty) {
    Counts counts;
    for (const SqlRow& row : db.query(questionCountsSql, {pathway, specialty})) {
        const std::int64_t count = intOf(row[3]);
        if (textOf(row[2]) == "in_review") {
            counts.inReview[textOf(row[0])] += count;
            continue;
        }
        counts.published[textOf(row[0])] += count;
        if (!isNull(row[1])) {
            counts.published[textOf(row[1])] += count;
        }
    }
    return counts;
}

std::map<std::string, json> readTopics(Database& db, const SqlValue& pathway, const Counts& counts) {
    std::map<std::string, json> topics;
    for (const SqlRow& row : db.query(topicsSql, {pathway})) {
        topics[textOf(row[1])].push_back({{"code", textOf(row[2])},
                                          {"name", textOf(row[3])},
                                          {"published", countOf(counts.published, textOf(row[0]))}});
    }
    return topics;
}

} // namespace

std::vector<QuestionCatalogue::Category>
QuestionCatalogue::categories(Database& db, const std::optional<std::string>& pathway,
                              const std::optional<std::string>& specialty) {
    const SqlValue pathwayValue = optional(pathway);
    const auto lock = db.lock(); // one consistent state across the queries
    const Counts counts = readCounts(db, pathwayValue, optional(specialty));
    const std::map<std::string, json> topics = readTopics(db, pathwayValue, counts);
    std::vector<Category> categories;
    for (const SqlRow& row : db.query(categoriesSql, {pathwayValue})) {
        const std::string id = textOf(row[0]);
        const auto found = topics.find(id);
        categories.push_back({id,
                              {{"number", intOf(row[1])},
                               {"code", textOf(row[2])},
                               {"name", textOf(row[3])},
                               {"emphasis", intOf(row[4])},
                               {"expectation", textOf(row[5])},
                               {"published", countOf(counts.published, id)},
                               {"in_review", countOf(counts.inReview, id)},
                               {"subcategories", found == topics.end() ? json::array() : found->second}}});
    }
    return categories;
}

std::map<std::string, std::int64_t> QuestionCatalogue::personalCounts(Database& db,
                                                                      const std::string& userId) {
    std::map<std::string, std::int64_t> counts;
    for (const SqlRow& row : db.query(personalCountsSql, {userId})) {
        counts[textOf(row[0])] = intOf(row[1]);
    }
    return counts;
}

json QuestionCatalogue::run(Database& db, const std::optional<std::string>& pathway,
                            const std::optional<std::string>& specialty, const std::string& userId) {
    const auto lock = db.lock();
    const std::map<std::string, std::int64_t> personal = personalCounts(db, userId);
    json out = json::array();
    for (Category& category : categories(db, pathway, specialty)) {
        category.fields["personal"] = countOf(personal, category.id);
        out.push_back(std::move(category.fields));
    }
    return out;
}

} // namespace panelwise::bank
