// The valid fixture exercises every field of the format; reading it must keep every value.
#include "BankTestSupport.h"

#include <gtest/gtest.h>

namespace panelwise::bank::test {
namespace {

class ValidFixtureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto problems = readAndValidate(fixturesDir() / "valid", bank);
        ASSERT_TRUE(problems.empty()) << describe(problems);
        ASSERT_EQ(bank.categories.size(), 1u);
    }
    const Category& category() const { return bank.categories.front(); }
    const Question& question(std::size_t index) const { return category().questions.at(index); }

    Bank bank;
};

TEST_F(ValidFixtureTest, ReadsPathwaysAndSpecialtiesInOrder) {
    ASSERT_EQ(bank.pathways.size(), 2u);
    EXPECT_EQ(bank.pathways[0].code, "st3");
    EXPECT_EQ(bank.pathways[0].sortOrder, 1);
    EXPECT_TRUE(bank.pathways[0].active);
    EXPECT_EQ(bank.pathways[1].code, "closed_grade");
    EXPECT_FALSE(bank.pathways[1].active);
    EXPECT_EQ(bank.pathways[1].description, "No longer offered.");
    ASSERT_EQ(bank.specialties.size(), 3u);
    EXPECT_EQ(bank.specialties[1].name, "Urology");
    EXPECT_EQ(bank.specialties[1].sortOrder, 2);
    EXPECT_TRUE(bank.specialties[0].active) << "active defaults to true";
    EXPECT_FALSE(bank.specialties[2].active);
}

TEST_F(ValidFixtureTest, ReadsTheCategory) {
    EXPECT_EQ(category().pathway, "st3");
    EXPECT_EQ(category().number, 1);
    EXPECT_EQ(category().code, "clinical");
    EXPECT_EQ(category().name, "Clinical scenarios");
    EXPECT_EQ(category().emphasis, 3);
    EXPECT_EQ(category().expectation, "Safe, prioritised care with early escalation.")
        << "folded text is trimmed";
    EXPECT_EQ(category().file, "st3/01-clinical.yaml");
    ASSERT_EQ(category().topics.size(), 2u);
    EXPECT_EQ(category().topics[1].code, "handover");
    EXPECT_EQ(category().topics[1].name, "Handover");
    EXPECT_EQ(category().questions.size(), 5u);
}

TEST_F(ValidFixtureTest, ReadsEveryFieldOfAQuestion) {
    const Question& q = question(0);
    EXPECT_EQ(q.code, "FX-CLN-01");
    EXPECT_TRUE(q.published());
    EXPECT_EQ(q.topic, "acute");
    EXPECT_EQ(q.format, "scenario");
    EXPECT_EQ(q.difficulty, 2);
    EXPECT_FALSE(q.advanced);
    EXPECT_TRUE(q.specialties.empty());
    EXPECT_EQ(q.text, "You are called to a patient whose early warning score has risen. What do you do?");
    EXPECT_EQ(q.guidance, "Assess first, treat what you find, escalate early.");
    ASSERT_EQ(q.expectedElements.size(), 4u);
    EXPECT_EQ(q.expectedElements[0].text, "Assesses with ABCDE");
    EXPECT_EQ(q.expectedElements[0].keywords, (std::vector<std::string>{"ABCDE", "airway", "breathing"}));
    EXPECT_EQ(q.commonMistakes, (std::vector<std::string>{"Diagnosing before assessing", "Escalating late"}));
    ASSERT_EQ(q.followups.size(), 1u);
    EXPECT_EQ(q.followups[0].text, "What if the registrar did not answer?");
    EXPECT_EQ(q.followups[0].trigger, "The candidate relies on senior help");
    EXPECT_EQ(q.competencies, (std::vector<std::string>{"Clinical judgement", "Communication"}));
    ASSERT_EQ(q.references.size(), 1u);
    EXPECT_EQ(q.references[0].title, "GMC: Good medical practice");
    EXPECT_EQ(q.references[0].url, "https://www.gmc-uk.org/");
    ASSERT_TRUE(q.memoryAid.has_value());
    EXPECT_EQ(q.memoryAid->word, "SBAR");
    EXPECT_EQ(q.memoryAid->letters.size(), 4u);
    EXPECT_EQ(q.memoryAid->basis, "SBAR (Situation, Background, Assessment, Recommendation)");
    ASSERT_TRUE(q.modelAnswer.has_value());
    EXPECT_EQ(q.modelAnswer->structure, "ABCDE");
    EXPECT_EQ(q.modelAnswer->text, "I would go to the patient at once, [name of ward] ...");
    EXPECT_EQ(q.reviewDue, "2027-06-30");
    EXPECT_EQ(q.line, 12);
}

TEST_F(ValidFixtureTest, LeavesOptionalFieldsEmpty) {
    const Question& q = question(2);
    EXPECT_FALSE(q.topic.has_value());
    EXPECT_TRUE(q.references.empty());
    EXPECT_FALSE(q.memoryAid.has_value());
    EXPECT_FALSE(q.modelAnswer.has_value());
    EXPECT_FALSE(q.reviewDue.has_value());
    EXPECT_FALSE(question(1).followups[0].trigger.has_value());
    EXPECT_EQ(q.specialties, (std::vector<std::string>{"cardiology", "urology"}));
    EXPECT_TRUE(q.advanced);
}

TEST_F(ValidFixtureTest, KeepsQuestionsInReview) {
    EXPECT_EQ(question(4).status, "in_review");
    EXPECT_FALSE(question(4).published());
}

} // namespace
} // namespace panelwise::bank::test
