#include "bank/store/BankLoader.h"

#include "bank/BankReader.h"
#include "bank/BankValidator.h"
#include "bank/StableId.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace panelwise::bank {

namespace {

using nlohmann::json;

std::int64_t number(int value) {
    return std::int64_t{value};
}
std::int64_t flag(bool value) {
    return value ? 1 : 0;
}

std::string categoryId(const Category& category) {
    return stableId("category", category.pathway + "/" + category.code);
}

std::string topicId(const Category& category, const std::string& topic) {
    return stableId("topic", category.pathway + "/" + category.code + "/" + topic);
}

json elementsJson(const std::vector<ExpectedElement>& elements) {
    json list = json::array();
    for (const ExpectedElement& element : elements) {
        list.push_back({{"text", element.text}, {"keywords", element.keywords}});
    }
    return list;
}

json followupsJson(const std::vector<Followup>& followups) {
    json list = json::array();
    for (const Followup& followup : followups) {
        list.push_back(
            {{"text", followup.text}, {"trigger", followup.trigger ? json(*followup.trigger) : json()}});
    }
    return list;
}

json referencesJson(const std::vector<Reference>& references) {
    json list = json::array();
    for (const Reference& reference : references) {
        list.push_back({{"title", reference.title}, {"url", reference.url}});
    }
    return list;
}

SqlValue memoryAidJson(const std::optional<MemoryAid>& aid) {
    if (!aid) {
        return nullptr;
    }
    return json{{"word", aid->word}, {"basis", aid->basis}, {"letters", aid->letters}}.dump();
}

// Readers of the review date expect a date-time; the content gives the day it falls due.
SqlValue reviewDueAt(const std::optional<std::string>& date) {
    return date ? SqlValue(*date + "T00:00:00Z") : SqlValue(nullptr);
}

} // namespace

std::vector<Problem> BankLoader::loadDirectory(const std::filesystem::path& contentDir) {
    std::vector<Problem> problems;
    const Bank bank = BankReader(problems).readDirectory(contentDir);
    for (Problem& problem : BankValidator(bank).validate()) {
        problems.push_back(std::move(problem));
    }
    if (problems.empty()) {
        load(bank);
    }
    return problems;
}

void BankLoader::loadAtStart(const std::filesystem::path& contentDir, std::ostream& log) {
    const auto problems = loadDirectory(contentDir);
    for (const Problem& problem : problems) {
        log << "panelwise-server: question bank: " << problem.toString() << "\n";
    }
    if (!problems.empty()) {
        log << "panelwise-server: the question bank in " << contentDir.string()
            << " was not loaded; the previous bank stays" << std::endl;
    }
}

void BankLoader::load(const Bank& bank) {
    Transaction transaction(_db);
    loadPathways(bank);
    loadSpecialties(bank);
    // Everything is marked gone first; what the content still holds is marked back below.
    _db.execute("UPDATE interview_categories SET active = 0");
    _db.execute("UPDATE interview_questions SET status = 'retired', topic_id = NULL");
    _db.execute("DELETE FROM interview_topics");
    _db.execute("DELETE FROM interview_question_specialties");
    _db.execute("DELETE FROM model_answers");
    for (const Category& category : bank.categories) {
        loadCategory(category);
    }
    transaction.commit();
}

void BankLoader::loadPathways(const Bank& bank) {
    _db.execute("UPDATE interview_pathways SET active = 0");
    for (const Pathway& pathway : bank.pathways) {
        _db.execute(
            "INSERT INTO interview_pathways (code, name, description, active, sort_order) VALUES (?, ?, ?, "
            "?, ?) "
            "ON CONFLICT (code) DO UPDATE SET name = excluded.name, description = excluded.description, "
            "active = excluded.active, sort_order = excluded.sort_order",
            {pathway.code, pathway.name, pathway.description, flag(pathway.active),
             number(pathway.sortOrder)});
    }
}

void BankLoader::loadSpecialties(const Bank& bank) {
    _db.execute("UPDATE specialties SET active = 0");
    for (const Specialty& specialty : bank.specialties) {
        _db.execute("INSERT INTO specialties (code, name, active, sort_order) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (code) DO UPDATE SET name = excluded.name, active = excluded.active, "
                    "sort_order = excluded.sort_order",
                    {specialty.code, specialty.name, flag(specialty.active), number(specialty.sortOrder)});
    }
}

void BankLoader::loadCategory(const Category& category) {
    _db.execute("INSERT INTO interview_categories (id, pathway_code, number, code, name, emphasis, "
                "expectation, active) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 1) "
                "ON CONFLICT (id) DO UPDATE SET number = excluded.number, name = excluded.name, "
                "emphasis = excluded.emphasis, expectation = excluded.expectation, active = 1",
                {categoryId(category), category.pathway, number(category.number), category.code,
                 category.name, number(category.emphasis), category.expectation});
    int sortOrder = 0;
    for (const Topic& topic : category.topics) {
        _db.execute(
            "INSERT INTO interview_topics (id, category_id, code, name, sort_order) VALUES (?, ?, ?, ?, ?)",
            {topicId(category, topic.code), categoryId(category), topic.code, topic.name,
             number(++sortOrder)});
    }
    sortOrder = 0;
    for (const Question& question : category.questions) {
        loadQuestion(category, question, ++sortOrder);
    }
}

void BankLoader::loadQuestion(const Category& category, const Question& question, int sortOrder) {
    const std::string id = stableId("question", question.code);
    const SqlValue topic = question.topic ? SqlValue(topicId(category, *question.topic)) : SqlValue(nullptr);
    _db.execute(
        "INSERT INTO interview_questions (id, code, category_id, topic_id, status, question_format, "
        "difficulty, "
        "is_advanced, specialty_specific, question_text, guidance, expected_elements, common_mistakes, "
        "followups, "
        "competencies, reference_links, memory_aid, review_due_at, sort_order) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19) "
        "ON CONFLICT (id) DO UPDATE SET category_id = ?3, topic_id = ?4, status = ?5, question_format = ?6, "
        "difficulty = ?7, is_advanced = ?8, specialty_specific = ?9, question_text = ?10, guidance = ?11, "
        "expected_elements = ?12, common_mistakes = ?13, followups = ?14, competencies = ?15, "
        "reference_links = ?16, memory_aid = ?17, review_due_at = ?18, sort_order = ?19",
        {id, question.code, categoryId(category), topic, question.status, question.format,
         number(question.difficulty), flag(question.advanced), flag(!question.specialties.empty()),
         question.text, question.guidance, elementsJson(question.expectedElements).dump(),
         json(question.commonMistakes).dump(), followupsJson(question.followups).dump(),
         json(question.competencies).dump(), referencesJson(question.references).dump(),
         memoryAidJson(question.memoryAid), reviewDueAt(question.reviewDue), number(sortOrder)});
    for (const std::string& specialty : question.specialties) {
        _db.execute("INSERT INTO interview_question_specialties (question_id, specialty_code) VALUES (?, ?)",
                    {id, specialty});
    }
    if (question.modelAnswer) {
        _db.execute("INSERT INTO model_answers (question_id, structure, answer_text) VALUES (?, ?, ?)",
                    {id, question.modelAnswer->structure, question.modelAnswer->text});
    }
}

} // namespace panelwise::bank
