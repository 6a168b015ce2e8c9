#include "bank/BankReader.h"
#include "practice/FollowUpChooser.h"
#include "practice/RuleBasedAssessor.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using nlohmann::json;
using namespace practice;

namespace {

// The bank's questions as the server stores them, by code.
const std::map<std::string, QuestionForAssessment>& bankQuestions() {
    static const std::map<std::string, QuestionForAssessment> questions = [] {
        std::vector<panelwise::bank::Problem> problems;
        const auto bank = panelwise::bank::BankReader(problems).readDirectory(PANELWISE_CONTENT_DIR);
        std::map<std::string, QuestionForAssessment> out;
        for (const auto& category : bank.categories)
            for (const auto& q : category.questions) {
                QuestionForAssessment item{q.text, q.format, {}, std::nullopt};
                for (const auto& e : q.expectedElements)
                    item.elements.push_back({e.text, e.keywords});
                if (q.memoryAid)
                    item.memoryAid =
                        MemoryAidSource{q.memoryAid->word, q.memoryAid->basis, q.memoryAid->letters};
                out.emplace(q.code, std::move(item));
            }
        return out;
    }();
    return questions;
}

const QuestionForAssessment& question(const std::string& code) {
    return bankQuestions().at(code);
}

std::string rating(const Assessment& a) {
    const double ratio = a.scaleMax > 0 ? a.score / a.scaleMax : 0;
    return ratio >= 0.8 ? "good" : ratio >= 0.6 ? "average" : "poor";
}

struct CalibrationRow {
    std::string question;
    std::string label;
    std::string expect; // good | average | poor | not_good
    std::string answer;
};

std::vector<CalibrationRow> calibrationRows() {
    std::ifstream in(std::string(PRACTICE_TEST_DATA) + "/calibration.json");
    const json rows = json::parse(in);
    std::vector<CalibrationRow> out;
    for (const json& row : rows)
        out.push_back({row.at("question"), row.at("label"), row.at("expect"), row.at("answer")});
    return out;
}

void PrintTo(const CalibrationRow& row, std::ostream* out) {
    *out << row.question << " / " << row.label;
}

class AssessorCalibration : public ::testing::TestWithParam<CalibrationRow> {};

} // namespace

// Answers written as candidates write them, per format: each must land in its expected band.
TEST_P(AssessorCalibration, RatesTheAnswerAsExpected) {
    const CalibrationRow& row = GetParam();
    const Assessment a = RuleBasedAssessor().assess(question(row.question), row.answer);
    const std::string got = rating(a);
    const std::string why = row.question + " / " + row.label + ": score " + std::to_string(a.score) + " (" +
                            got + ")\n" + a.toJson().dump(1);
    if (row.expect == "not_good")
        EXPECT_NE(got, "good") << why;
    else
        EXPECT_EQ(got, row.expect) << why;
}

INSTANTIATE_TEST_SUITE_P(Assessor, AssessorCalibration, ::testing::ValuesIn(calibrationRows()),
                         [](const ::testing::TestParamInfo<CalibrationRow>& info) {
                             std::string name = info.param.question + "_" + info.param.label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(AssessorOutput, ExplainsWhatItFoundAndWhatIsMissing) {
    const QuestionForAssessment& q = question("ST3-COM-01");
    const std::string answer =
        "I would find a quiet room and ask what she understands so far. I would give a warning shot and then "
        "explain the result in plain language. I would respond with empathy and then summarise.";
    const Assessment a = RuleBasedAssessor().assess(q, answer);
    EXPECT_EQ(a.method, "rule_based");
    EXPECT_EQ(a.scaleMax, 5);
    // The element about uncertainty and next steps has none of its key words in the answer.
    EXPECT_NE(std::find(a.missingElements.begin(), a.missingElements.end(),
                        "Is honest about uncertainty and next steps"),
              a.missingElements.end());
    EXPECT_TRUE(std::any_of(a.strengths.begin(), a.strengths.end(),
                            [](const std::string& s) { return s.find("quiet room") != std::string::npos; }));
    // The candidate's own sentences stay, and what is missing is added in marked brackets.
    EXPECT_EQ(a.improvedAnswer.rfind(answer, 0), 0u);
    EXPECT_NE(a.improvedAnswer.find("[Add: Is honest about uncertainty and next steps"), std::string::npos);
    // The memory aid shows each part of SPIKES with whether the answer covered it.
    ASSERT_TRUE(a.memoryAid.is_object());
    EXPECT_EQ(a.memoryAid["word"], "SPIKES");
    ASSERT_EQ(a.memoryAid["letters"].size(), 6u);
    EXPECT_EQ(a.memoryAid["letters"][0], json({{"cue", "Setting"}, {"covered", true}}));
    EXPECT_EQ(a.memoryAid["letters"][2], json({{"cue", "Invitation"}, {"covered", false}}));
    EXPECT_EQ(a.memoryAid["letters"][4], json({{"cue", "Emotions"}, {"covered", true}}));
}

TEST(AssessorOutput, SameAnswerSameAssessment) {
    const QuestionForAssessment& q = question("ST3-CLN-03");
    const std::string answer = calibrationRows().front().answer;
    EXPECT_EQ(RuleBasedAssessor().assess(q, answer).toJson(), RuleBasedAssessor().assess(q, answer).toJson());
}

TEST(AssessorOutput, StemsAndSynonymsCountForTheBanksWords) {
    QuestionForAssessment q{
        "Q", "knowledge", {{"Apologises", {"apologise"}}, {"Documents", {"documented"}}}, std::nullopt};
    const Assessment a =
        RuleBasedAssessor().assess(q, "I said sorry to the family. Then I wrote it in the notes.");
    EXPECT_TRUE(a.missingElements.empty()) << a.toJson().dump();
    const Assessment none = RuleBasedAssessor().assess(q, "I spoke to the family and left.");
    EXPECT_EQ(none.missingElements, (std::vector<std::string>{"Apologises", "Documents"}));
}

namespace {
struct FollowUpCase {
    const char* answer;
    std::optional<std::size_t> chosen;
};
const std::vector<FollowUpOption> kOptions{
    {"How do you keep up with revalidation?", "The candidate mentions revalidation"},
    {"How did you get feedback?", "The candidate does not mention feedback"},
    {"Always asked?", std::nullopt},
};
void PrintTo(const FollowUpCase& c, std::ostream* out) {
    *out << '"' << c.answer << '"';
}
class FollowUpTable : public ::testing::TestWithParam<FollowUpCase> {};
} // namespace

TEST_P(FollowUpTable, ChoosesByTrigger) {
    EXPECT_EQ(chooseFollowUp(kOptions, GetParam().answer), GetParam().chosen) << GetParam().answer;
}

INSTANTIATE_TEST_SUITE_P(
    FollowUps, FollowUpTable,
    ::testing::Values(FollowUpCase{"My revalidation is due next year and feedback was good.", 0},
                      FollowUpCase{"I revalidated last spring.", 0},
                      FollowUpCase{"I asked colleagues for feedback after the session.", std::nullopt},
                      FollowUpCase{"I taught the students every week.", 1}));

TEST(FollowUpChooser, NothingFitsWithoutTriggers) {
    EXPECT_EQ(chooseFollowUp({{"Anything else?", std::nullopt}}, "Any answer at all."), std::nullopt);
    EXPECT_EQ(chooseFollowUp({}, "Any answer."), std::nullopt);
}

TEST(AssessorOutput, AQuestionPastedBackEarnsNothingForTheQuestionsOwnWords) {
    const QuestionForAssessment& q = question("ST3-COM-03");
    const Assessment a = RuleBasedAssessor().assess(q, q.text);
    EXPECT_TRUE(a.strengths.empty()) << a.toJson().dump();
    EXPECT_EQ(a.missingElements.size(), q.elements.size());
    EXPECT_LE(a.score, 1.0);
    EXPECT_NE(
        std::find(a.weaknesses.begin(), a.weaknesses.end(), "Repeats the question instead of answering it"),
        a.weaknesses.end());
}

TEST(AssessorOutput, APhraseMayHaveAFewWordsBetweenItsWords) {
    QuestionForAssessment q{"Q", "knowledge", {{"Checks understanding", {"explain back"}}}, std::nullopt};
    auto covered = [&](const std::string& answer) {
        return RuleBasedAssessor().assess(q, answer).missingElements.empty();
    };
    EXPECT_TRUE(covered("I asked him to explain back what we agreed."));
    EXPECT_TRUE(covered("I asked him to explain the plan back to me."));
    EXPECT_FALSE(covered("I explain things slowly and then I went back to the ward."));
    EXPECT_FALSE(covered("I asked him to go back and explain."));
}
