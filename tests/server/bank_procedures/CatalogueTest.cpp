#include "BankServerTest.h"

#include "bank/StableId.h"

using nlohmann::json;
using namespace panelwise::bank;

namespace {

class CatalogueTest : public BankServerTest {};

TEST_F(CatalogueTest, ListsThePathwaysCategoriesInOrderWithTheirCounts) {
    const json reply = catalogue("st3");
    const auto categories = seeded.categoriesOf("st3");
    ASSERT_TRUE(reply.is_array());
    ASSERT_EQ(reply.size(), categories.size());
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const Category& expected = *categories[i];
        const json& row = reply[i];
        EXPECT_EQ(row["number"], expected.number);
        EXPECT_EQ(row["code"], expected.code);
        EXPECT_EQ(row["name"], expected.name);
        EXPECT_EQ(row["emphasis"], expected.emphasis);
        EXPECT_EQ(row["expectation"], expected.expectation);
        EXPECT_EQ(row["published"], SeededBank::published(expected, std::nullopt)) << expected.code;
        const auto inReview = std::count_if(expected.questions.begin(), expected.questions.end(),
                                            [](const Question& q) { return !q.published(); });
        EXPECT_EQ(row["in_review"], inReview) << expected.code;
        EXPECT_EQ(row["personal"], 0);
        ASSERT_EQ(row["subcategories"].size(), expected.topics.size()) << expected.code;
        for (std::size_t t = 0; t < expected.topics.size(); ++t) {
            EXPECT_EQ(row["subcategories"][t]["code"], expected.topics[t].code);
            EXPECT_EQ(row["subcategories"][t]["name"], expected.topics[t].name);
            EXPECT_EQ(row["subcategories"][t]["published"],
                      SeededBank::published(expected, std::nullopt, expected.topics[t].code));
        }
    }
}

TEST_F(CatalogueTest, SomeCategoryHasQuestionsInReviewAndSomeHasTopics) {
    int inReview = 0;
    int topics = 0;
    for (const json& row : catalogue(nullptr)) {
        inReview += row["in_review"].get<int>();
        topics += static_cast<int>(row["subcategories"].size());
    }
    EXPECT_GT(inReview, 0);
    EXPECT_GT(topics, 0);
}

TEST_F(CatalogueTest, ANullPathwayGivesEveryActivePathwayAndAnUnknownOneNothing) {
    std::size_t expected = 0;
    for (const Pathway& pathway : seeded.bank().pathways) {
        expected += pathway.active ? seeded.categoriesOf(pathway.code).size() : 0;
    }
    EXPECT_EQ(catalogue(nullptr).size(), expected);
    EXPECT_EQ(catalogue("no_such_pathway"), json::array());
}

TEST_F(CatalogueTest, ASpecialtyKeepsGeneralQuestionsAndItsOwn) {
    const Question* specific =
        seeded.findQuestion([](const Question& q) { return q.published() && !q.specialties.empty(); });
    ASSERT_NE(specific, nullptr) << "the content has no specialty-specific question";
    const std::string specialty = specific->specialties.front();
    for (const Pathway& pathway : seeded.bank().pathways) {
        if (!pathway.active) {
            continue;
        }
        const json reply = catalogue(pathway.code, specialty);
        const auto categories = seeded.categoriesOf(pathway.code);
        ASSERT_EQ(reply.size(), categories.size());
        for (std::size_t i = 0; i < categories.size(); ++i) {
            EXPECT_EQ(reply[i]["published"], SeededBank::published(*categories[i], specialty))
                << pathway.code << " " << categories[i]->code;
        }
    }
}

TEST_F(CatalogueTest, CountsOnlyTheCallersOwnPersonalQuestionsOfTheBank) {
    const Category& first = *seeded.categoriesOf("st3").front();
    const std::string categoryId = stableId("category", "st3/" + first.code);
    const TestUser other = api.signUp();
    const auto add = [&](const std::string& id, const std::string& user, const std::string& tag,
                         const std::string& job) {
        execSql(database(),
                "INSERT INTO personalised_question_bank (id, user_id, application_id, category_id, "
                "question_text, tag, created_at) VALUES ('" +
                    id + "', '" + user + "', " + job + ", '" + categoryId + "', 'Why us?', '" + tag +
                    "', '2026-12-01T00:00:00Z')");
    };
    add("p1-" + candidate.id, candidate.id, "cv_specific", "NULL");
    add("p2-" + candidate.id, candidate.id, "usp_based", "NULL");
    add("p3-" + candidate.id, other.id, "cv_specific", "NULL");
    execSql(database(),
            "INSERT INTO candidate_job_applications (id, user_id, job_title, created_at) VALUES ('job-" +
                candidate.id + "', '" + candidate.id + "', 'Registrar', '2026-12-01T00:00:00Z')");
    add("p4-" + candidate.id, candidate.id, "person_specification", "'job-" + candidate.id + "'");

    const json reply = catalogue("st3");
    EXPECT_EQ(reply[0]["personal"], 2) << "the job's question and the other candidate's are not counted";
    EXPECT_EQ(reply[1]["personal"], 0);

    // The same rows as the personal list reads them, joined to their category.
    const Reply rows = api.get("/rest/v1/personalised_question_bank?select=id,question_text,tag,"
                               "interview_categories!inner(number),personalised_model_answers(answer_text)"
                               "&tag=in.(cv_specific,usp_based)&application_id=is.null"
                               "&interview_categories.number=eq." +
                                   std::to_string(first.number) + "&order=created_at.asc",
                               candidate.accessToken);
    ASSERT_EQ(rows.status, 200) << rows.raw;
    ASSERT_EQ(rows.body.size(), 2u) << rows.raw;
    EXPECT_EQ(rows.body[0]["interview_categories"]["number"], first.number);
}

TEST_F(CatalogueTest, InactivePathwaysNeverShow) {
    const Pathway* inactive = nullptr;
    for (const Pathway& pathway : seeded.bank().pathways) {
        inactive = pathway.active ? inactive : &pathway;
    }
    ASSERT_NE(inactive, nullptr) << "the content has no inactive pathway";
    // A category and a question under the inactive pathway, as an older bank might have left them.
    execSql(database(),
            "INSERT INTO interview_categories (id, pathway_code, number, code, name, emphasis, expectation) "
            "VALUES ('old-cat', '" +
                inactive->code + "', 1, 'old', 'Old', 1, 'Old')");
    execSql(database(),
            "INSERT INTO interview_questions (id, code, category_id, status, question_format, difficulty, "
            "is_advanced, specialty_specific, question_text, guidance, expected_elements, common_mistakes, "
            "followups, competencies, reference_links, sort_order) VALUES ('old-q', 'OLD-1', 'old-cat', "
            "'published', 'knowledge', 1, 0, 0, 'Old?', 'Old.', '[]', '[]', '[]', '[]', '[]', 1)");
    EXPECT_EQ(catalogue(inactive->code), json::array());
    EXPECT_EQ(list(inactive->code, nullptr), json::array());
    EXPECT_TRUE(call("question_detail", {{"p_id", "old-q"}}).is_null());
    for (const json& question : list(nullptr, nullptr)) {
        EXPECT_NE(question["id"], "old-q");
    }
}

TEST_F(CatalogueTest, NeedsASignedInCandidate) {
    const Reply reply = api.rpc("question_catalogue", {{"p_pathway", "st3"}, {"p_specialty", nullptr}}, "");
    EXPECT_EQ(reply.status, 401) << reply.raw;
    EXPECT_EQ(reply.body["code"], "42501");
}

} // namespace
