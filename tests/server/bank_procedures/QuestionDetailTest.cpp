#include "BankServerTest.h"

#include "bank/StableId.h"

using nlohmann::json;
using namespace panelwise::bank;

namespace {

class QuestionDetailTest : public BankServerTest {
  protected:
    json detail(const json& id) { return call("question_detail", {{"p_id", id}}); }
    json modelAnswer(const json& id) { return call("my_model_answer", {{"p_question", id}}); }

    const Category& categoryOf(const Question& question) const {
        for (const Category& category : seeded.bank().categories) {
            for (const Question& q : category.questions) {
                if (&q == &question) {
                    return category;
                }
            }
        }
        throw std::logic_error("question outside the bank");
    }
};

TEST_F(QuestionDetailTest, CarriesEverythingTheBankHoldsAboutAPublishedQuestion) {
    const Question* q = seeded.findQuestion(
        [](const Question& q) { return q.published() && !q.specialties.empty() && !q.references.empty(); });
    ASSERT_NE(q, nullptr) << "no published specialty question with references";
    const json reply = detail(stableId("question", q->code));
    ASSERT_TRUE(reply.is_object()) << reply.dump();
    EXPECT_EQ(reply["id"], stableId("question", q->code));
    EXPECT_EQ(reply["code"], q->code);
    EXPECT_EQ(reply["question_text"], q->text);
    EXPECT_EQ(reply["question_format"], q->format);
    EXPECT_EQ(reply["difficulty"], q->difficulty);
    EXPECT_EQ(reply["is_advanced"], q->advanced);
    EXPECT_EQ(reply["specialty_specific"], true);
    EXPECT_EQ(reply["guidance"], q->guidance);
    ASSERT_EQ(reply["expected_elements"].size(), q->expectedElements.size());
    EXPECT_EQ(reply["expected_elements"][0], q->expectedElements[0].text);
    EXPECT_EQ(reply["common_mistakes"], json(q->commonMistakes));
    EXPECT_EQ(reply["competencies"], json(q->competencies));
    ASSERT_EQ(reply["followups"].size(), q->followups.size());
    EXPECT_EQ(reply["followups"][0]["text"], q->followups[0].text);
    EXPECT_EQ(reply["followups"][0]["trigger"],
              q->followups[0].trigger ? json(*q->followups[0].trigger) : json());
    ASSERT_EQ(reply["references"].size(), q->references.size());
    EXPECT_EQ(reply["references"][0]["title"], q->references[0].title);
    EXPECT_EQ(reply["references"][0]["url"], q->references[0].url);
    ASSERT_EQ(reply["specialties"].size(), q->specialties.size());
    for (const json& name : reply["specialties"]) {
        EXPECT_NE(std::find_if(q->specialties.begin(), q->specialties.end(),
                               [&](const std::string& code) { return seeded.specialtyName(code) == name; }),
                  q->specialties.end())
            << name;
    }
    EXPECT_EQ(reply["category_name"], categoryOf(*q).name);
    EXPECT_TRUE(reply.contains("subcategory_name"));
    EXPECT_TRUE(reply.contains("review_due_at"));
}

TEST_F(QuestionDetailTest, GivesTheReviewDateAsADateTime) {
    const Question* q =
        seeded.findQuestion([](const Question& q) { return q.published() && q.reviewDue.has_value(); });
    if (q == nullptr) {
        GTEST_SKIP() << "no published question has a review date";
    }
    EXPECT_EQ(detail(stableId("question", q->code))["review_due_at"], *q->reviewDue + "T00:00:00Z");
}

TEST_F(QuestionDetailTest, IsNullForAQuestionInReviewAnUnknownOneOrNone) {
    const Question* inReview = seeded.findQuestion([](const Question& q) { return !q.published(); });
    ASSERT_NE(inReview, nullptr);
    EXPECT_TRUE(detail(stableId("question", inReview->code)).is_null());
    EXPECT_TRUE(detail("00000000-0000-4000-8000-000000000000").is_null());
    EXPECT_TRUE(detail(nullptr).is_null());
}

TEST_F(QuestionDetailTest, ModelAnswerIsAvailableWithItsStructureWhenThereIsOne) {
    const Question* q =
        seeded.findQuestion([](const Question& q) { return q.published() && q.modelAnswer.has_value(); });
    ASSERT_NE(q, nullptr);
    const json reply = modelAnswer(stableId("question", q->code));
    EXPECT_EQ(reply["access"], "ok");
    EXPECT_EQ(reply["answer"], q->modelAnswer->text);
    EXPECT_EQ(reply["structure"], q->modelAnswer->structure);
}

TEST_F(QuestionDetailTest, ModelAnswerIsNotAvailableOtherwise) {
    const Question* without =
        seeded.findQuestion([](const Question& q) { return q.published() && !q.modelAnswer; });
    const Question* inReview = seeded.findQuestion([](const Question& q) { return !q.published(); });
    ASSERT_NE(inReview, nullptr);
    std::vector<json> ids{stableId("question", inReview->code), "00000000-0000-4000-8000-000000000000",
                          nullptr};
    if (without != nullptr) {
        ids.emplace_back(stableId("question", without->code));
    }
    for (const json& id : ids) {
        const json reply = modelAnswer(id);
        EXPECT_TRUE(reply.is_object()) << id;
        EXPECT_NE(reply["access"], "ok") << id;
        EXPECT_FALSE(reply.contains("answer")) << id;
    }
}

TEST_F(QuestionDetailTest, ReferenceTablesReadAsTheScreensReadThem) {
    const Reply specialties = api.get(
        "/rest/v1/specialties?select=code,name&active=eq.true&order=sort_order.asc", candidate.accessToken);
    ASSERT_EQ(specialties.status, 200) << specialties.raw;
    json expected = json::array();
    for (const Specialty& s : seeded.bank().specialties) {
        if (s.active) {
            expected.push_back({{"code", s.code}, {"name", s.name}});
        }
    }
    EXPECT_EQ(specialties.body, expected);

    const Reply pathways = api.get("/rest/v1/interview_pathways?select=code,name,description&active=eq.true"
                                   "&order=sort_order.asc",
                                   candidate.accessToken);
    ASSERT_EQ(pathways.status, 200) << pathways.raw;
    json expectedPathways = json::array();
    for (const Pathway& p : seeded.bank().pathways) {
        if (p.active) {
            expectedPathways.push_back({{"code", p.code}, {"name", p.name}, {"description", p.description}});
        }
    }
    EXPECT_EQ(pathways.body, expectedPathways);
    EXPECT_EQ(
        api.patch("/rest/v1/specialties?code=eq.cardiology", {{"name", "Hearts"}}, candidate.accessToken)
            .status,
        403);
}

} // namespace
