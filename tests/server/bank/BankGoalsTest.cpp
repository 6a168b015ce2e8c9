// The goals of the whole bank, checked on the small valid fixture (which misses some on purpose).
#include "BankTestSupport.h"

#include "bank/BankGoals.h"
#include "bank/BankSummary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace panelwise::bank::test {
namespace {

TEST(BankSummaryTest, CountsPublishedQuestionsOnly) {
    Bank bank;
    ASSERT_TRUE(readAndValidate(fixturesDir() / "valid", bank).empty());
    const BankSummary summary(bank);
    EXPECT_EQ(summary.published(), 4);
    EXPECT_EQ(summary.inReview(), 1);
    EXPECT_EQ(summary.withModelAnswer(), 2);
    EXPECT_EQ(summary.advanced(), 2);
    EXPECT_EQ(summary.specialtySpecific(), 2);
    EXPECT_EQ(summary.withFormat("scenario"), 1) << "the in-review scenario is not counted";
    EXPECT_EQ(summary.withDifficulty(2), 1);
    EXPECT_EQ(summary.withDifficulty(0), 0);
    EXPECT_DOUBLE_EQ(summary.modelAnswerShare(), 0.5);
}

TEST(BankSummaryTest, PrintsCategoriesAndTotals) {
    Bank bank;
    ASSERT_TRUE(readAndValidate(fixturesDir() / "valid", bank).empty());
    std::ostringstream out;
    BankSummary(bank).print(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("Pathways: 1 active, 1 inactive"), std::string::npos) << text;
    EXPECT_NE(text.find("st3: 1 categories, 4 published, 1 in review"), std::string::npos) << text;
    EXPECT_NE(text.find("in review 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Formats: knowledge 1 experience 1 scenario 1 reflective 1"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Model answers: 2 of 4 published (50.0%)"), std::string::npos) << text;
}

TEST(BankGoalsTest, ReportsEveryGoalTheFixtureMisses) {
    Bank bank;
    ASSERT_TRUE(readAndValidate(fixturesDir() / "valid", bank).empty());
    const auto problems = BankGoals::check(BankSummary(bank));
    ASSERT_EQ(problems.size(), 2u) << describe(problems);
    EXPECT_EQ(problems[0].message, "bank: 4 published questions; at least 160 needed");
    EXPECT_EQ(problems[1].message,
              "bank: 2 of 4 published questions have a model answer; at least 60% needed");
}

TEST(BankGoalsTest, ReportsMissingFormatsDifficultiesAndFlags) {
    Bank bank;
    ASSERT_TRUE(readAndValidate(fixturesDir() / "valid", bank).empty());
    for (Question& question : bank.categories.front().questions) {
        question.format = "knowledge";
        question.difficulty = 1;
        question.advanced = false;
        question.specialties.clear();
        question.status = "published";
    }
    const auto text = describe(BankGoals::check(BankSummary(bank)));
    for (const char* expected :
         {"no published question has the format experience", "no published question has the format scenario",
          "no published question has the format reflective", "no published question has difficulty 4",
          "no published question is advanced", "no published question is specialty-specific",
          "no question is in review"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

} // namespace
} // namespace panelwise::bank::test
