// Loading is idempotent: each load makes the tables match the content, keeps identifiers, retires
// what left the content and never touches a candidate's rows.
#include "bank/store/BankLoader.h"
#include "bank/BankReader.h"
#include "bank/StableId.h"
#include "bank/store/MyModelAnswer.h"
#include "bank/store/QuestionDetail.h"
#include "bank/store/QuestionList.h"
#include "db/Database.h"
#include "db/Migrator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace panelwise::bank;
namespace fs = std::filesystem;

namespace {

class BankLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Migrator::apply(db, Migrator::all());
        std::vector<Problem> problems;
        bank = BankReader(problems).readDirectory(fs::path(PANELWISE_BANK_FIXTURES) / "valid");
        ASSERT_TRUE(problems.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::int64_t count(const std::string& sql) { return intOf(db.query(sql).front().front()); }
    std::string text(const std::string& sql, const std::string& param) {
        return textOf(db.query(sql, {param}).front().front());
    }
    static fs::path makeDir() {
        const fs::path path =
            fs::temp_directory_path() / ("bank-loader-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path);
        return path;
    }

    fs::path dir = makeDir();
    Database db{(dir / "bank.db").string()};
    Bank bank;
};

TEST_F(BankLoaderTest, LoadsEveryRowOfTheContent) {
    BankLoader(db).load(bank);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_pathways"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_pathways WHERE active = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM specialties"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_categories"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_topics"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_questions"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_questions WHERE status = 'in_review'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_question_specialties"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM model_answers"), 2);
    // The assessor reads the key words from the stored elements.
    const auto elements = nlohmann::json::parse(
        text("SELECT expected_elements FROM interview_questions WHERE code = ?", "FX-CLN-01"));
    EXPECT_EQ(elements[0]["keywords"][0], "ABCDE");
    EXPECT_EQ(nlohmann::json::parse(
                  text("SELECT memory_aid FROM interview_questions WHERE code = ?", "FX-CLN-01"))["word"],
              "SBAR");
}

TEST_F(BankLoaderTest, LoadingTwiceChangesNothing) {
    BankLoader(db).load(bank);
    const auto before =
        db.query("SELECT id, code, status, topic_id, question_text FROM interview_questions ORDER BY id");
    BankLoader(db).load(bank);
    EXPECT_EQ(
        db.query("SELECT id, code, status, topic_id, question_text FROM interview_questions ORDER BY id"),
        before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_question_specialties"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM model_answers"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_topics"), 2);
}

TEST_F(BankLoaderTest, AChangedBankUpdatesRetiresAndKeepsCandidatesRows) {
    BankLoader(db).load(bank);
    db.execute("INSERT INTO users (id, email, password_hash, created_at, updated_at) VALUES ('u1', 'a@b.c', "
               "'x', 'now', 'now')");
    const std::string category = stableId("category", "st3/clinical");
    db.execute(
        "INSERT INTO personalised_question_bank (id, user_id, category_id, question_text, tag, created_at) "
        "VALUES ('p1', 'u1', ?, 'Mine', 'cv_specific', 'now')",
        {category});

    Category& changed = bank.categories.front();
    changed.questions[0].text = "A reworded question.";
    changed.questions[0].modelAnswer.reset();
    changed.questions[2].specialties = {"urology"};
    const std::string removed = changed.questions[1].code;
    changed.questions.erase(changed.questions.begin() + 1);
    changed.topics.pop_back(); // "handover", used only by the removed question
    bank.specialties[0].name = "Cardiology (renamed)";
    BankLoader(db).load(bank);

    EXPECT_EQ(text("SELECT question_text FROM interview_questions WHERE code = ?", "FX-CLN-01"),
              "A reworded question.");
    EXPECT_EQ(text("SELECT status FROM interview_questions WHERE code = ?", removed), "retired");
    EXPECT_TRUE(QuestionDetail::run(db, stableId("question", removed)).is_null());
    EXPECT_EQ(MyModelAnswer::run(db, stableId("question", "FX-CLN-01"))["access"], "no_answer");
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_topics"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_question_specialties WHERE specialty_code = 'urology'"),
              2);
    EXPECT_EQ(text("SELECT name FROM specialties WHERE code = ?", "cardiology"), "Cardiology (renamed)");
    QuestionFilter st3;
    st3.pathway = "st3";
    EXPECT_EQ(QuestionList::run(db, st3).size(), 3u);
    EXPECT_EQ(text("SELECT question_text FROM personalised_question_bank WHERE id = ?", "p1"), "Mine");
    EXPECT_EQ(text("SELECT category_id FROM personalised_question_bank WHERE id = ?", "p1"), category);
}

TEST_F(BankLoaderTest, AQuestionThatComesBackIsPublishedAgainUnderItsIdentifier) {
    BankLoader(db).load(bank);
    const Question kept = bank.categories.front().questions[3];
    bank.categories.front().questions.erase(bank.categories.front().questions.begin() + 3);
    BankLoader(db).load(bank);
    bank.categories.front().questions.push_back(kept);
    BankLoader(db).load(bank);
    EXPECT_EQ(QuestionDetail::run(db, stableId("question", kept.code))["code"], kept.code);
}

TEST_F(BankLoaderTest, ABrokenContentFolderLeavesTheStoredBankAlone) {
    BankLoader(db).load(bank);
    std::ostringstream log;
    BankLoader(db).loadAtStart(fs::path(PANELWISE_BANK_FIXTURES) / "misnamed", log);
    EXPECT_NE(log.str().find("the file name must be 02-teaching.yaml"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("was not loaded"), std::string::npos) << log.str();
    EXPECT_EQ(count("SELECT COUNT(*) FROM interview_questions WHERE status = 'published'"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM specialties WHERE active = 1"), 2);
}

} // namespace
