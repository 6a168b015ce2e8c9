#include "writer/ReplyChecks.h"
#include "writer/ModelClient.h"

#include <gtest/gtest.h>

using nlohmann::json;
namespace checks = writer::checks;

// The checks on a model's reply, in-process: each refuses what would put something false or
// identifying in front of a candidate.
namespace {
constexpr int kYear = 2026;

practice::QuestionForAssessment question() {
    return {"Tell us about a time you adapted your communication.",
            "experience",
            {{"Identifies the barrier", {"barrier"}}, {"Checks understanding", {"teach-back"}}},
            std::nullopt};
}

json assessment() {
    return {{"score", 3.25},
            {"strengths", {"Clear example."}},
            {"weaknesses", {"No outcome."}},
            {"missing_elements", {"Checks understanding"}},
            {"improved_answer", "I used teach-back."}};
}

json with(json base, const char* key, json value) {
    base[key] = std::move(value);
    return base;
}
} // namespace

TEST(ModelReplyChecksTest, AssessmentWithinTheScaleAndTheBankIsTaken) {
    const auto a = checks::assessment(assessment(), question(), "An answer.", kYear);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->score, 3.3);
    EXPECT_EQ(a->missingElements, std::vector<std::string>{"Checks understanding"});
    EXPECT_TRUE(checks::assessment(with(assessment(), "score", 5), question(), "An answer.", kYear));
    EXPECT_TRUE(checks::assessment(with(assessment(), "score", 0), question(), "An answer.", kYear));
}

TEST(ModelReplyChecksTest, AssessmentsThatBreakARuleAreRefused) {
    const std::vector<std::pair<const char*, json>> cases{
        {"score above the scale", with(assessment(), "score", 5.01)},
        {"score below zero", with(assessment(), "score", -0.5)},
        {"score as text", with(assessment(), "score", "3")},
        {"no score",
         [] {
             json a = assessment();
             a.erase("score");
             return a;
         }()},
        {"an element the question does not have",
         with(assessment(), "missing_elements", {"Mentions the weather"})},
        {"an element twice",
         with(assessment(), "missing_elements", {"Checks understanding", "Checks understanding"})},
        {"strengths not a list", with(assessment(), "strengths", "Clear")},
        {"a strength that is not text", with(assessment(), "strengths", {1})},
        {"an empty strength", with(assessment(), "strengths", {"  "})},
        {"too many weaknesses",
         with(assessment(), "weaknesses", json(std::vector<std::string>(11, "More.")))},
        {"a strength too long", with(assessment(), "strengths", {std::string(401, 'a')})},
        {"no improved answer", with(assessment(), "improved_answer", nullptr)},
        {"an improved answer far longer than the answer",
         with(assessment(), "improved_answer", std::string(4100, 'a'))},
        {"an email in the feedback",
         with(assessment(), "weaknesses", {"Write to j.smith@nhs.net next time."})},
        {"an NHS number in the improved answer",
         with(assessment(), "improved_answer", "Patient 943 476 5919 was seen.")},
    };
    for (const auto& [name, reply] : cases)
        EXPECT_FALSE(checks::assessment(reply, question(), "An answer.", kYear)) << name;
}

TEST(ModelReplyChecksTest, FollowUpIsAnIndexOfTheOptionsOrNull) {
    EXPECT_EQ(checks::followUp({{"followup", 1}}, 2), std::optional<std::optional<std::size_t>>(1));
    const auto none = checks::followUp({{"followup", nullptr}}, 2);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    for (const json& bad : {json{{"followup", 2}}, json{{"followup", -1}}, json{{"followup", "1"}},
                            json{{"followup", 0.5}}, json{{"choice", 1}}})
        EXPECT_FALSE(checks::followUp(bad, 2)) << bad.dump();
}

TEST(ModelReplyChecksTest, SectionsCoverEveryItemOnceAndExist) {
    const auto placed = checks::sections(
        {{"items", {{{"index", 1}, {"section", "teaching"}}, {{"index", 0}, {"section", "audit_qi"}}}}}, 2);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (std::vector<cv::Section>{cv::Section::AuditQi, cv::Section::Teaching}));
    const std::vector<json> bad{
        {{"items", {{{"index", 0}, {"section", "hobbies"}}, {{"index", 1}, {"section", "teaching"}}}}},
        {{"items", {{{"index", 0}, {"section", "teaching"}}, {{"index", 0}, {"section", "teaching"}}}}},
        {{"items", {{{"index", 0}, {"section", "teaching"}}}}},
        {{"items", {{{"index", 0}, {"section", "teaching"}}, {{"index", 2}, {"section", "teaching"}}}}},
        {{"sections", json::array()}},
    };
    for (const json& b : bad)
        EXPECT_FALSE(checks::sections(b, 2)) << b.dump();
}

TEST(ModelReplyChecksTest, UspsRestOnAConfirmedItemInAKnownArea) {
    const std::vector<jobs::ProfileItem> items{{cv::Section::AuditQi, "Led a sepsis audit"}};
    const auto ok = checks::usps(
        {{"usps", {{{"domain", "audit_qi"}, {"statement", "I led a sepsis audit."}, {"item", 0}}}}}, items,
        kYear);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ(ok->front().evidence, "Led a sepsis audit");
    const json three = {
        {"usps",
         {{{"domain", "audit_qi"}, {"statement", "I led a sepsis audit."}, {"item", 0}},
          {{"domain", "audit_qi"}, {"statement", "I led a sepsis audit too."}, {"item", 0}},
          {{"domain", "audit_qi"}, {"statement", "I led a sepsis audit again."}, {"item", 0}}}}};
    const std::vector<std::pair<const char*, json>> bad{
        {"unknown area",
         {{"usps", {{{"domain", "wizardry"}, {"statement", "I led a sepsis audit."}, {"item", 0}}}}}},
        {"no such item",
         {{"usps", {{{"domain", "audit_qi"}, {"statement", "I led a sepsis audit."}, {"item", 1}}}}}},
        {"not first person",
         {{"usps", {{{"domain", "audit_qi"}, {"statement", "Led a sepsis audit."}, {"item", 0}}}}}},
        {"too long",
         {{"usps", {{{"domain", "audit_qi"}, {"statement", "I " + std::string(300, 'a')}, {"item", 0}}}}}},
        {"three in one area", three},
        {"a phone number",
         {{"usps", {{{"domain", "audit_qi"}, {"statement", "I am on 07700 900123."}, {"item", 0}}}}}},
    };
    for (const auto& [name, reply] : bad)
        EXPECT_FALSE(checks::usps(reply, items, kYear)) << name;
}

TEST(ModelReplyChecksTest, JobJudgementsQuoteConfirmedItemsAndTagQuestions) {
    const std::vector<jobs::ProfileItem> items{{cv::Section::Teaching, "Weekly teaching for FY1 doctors"}};
    const json good{
        {"criteria", {{{"index", 0}, {"status", "met"}, {"item", 0}}, {{"index", 1}, {"status", "not_met"}}}},
        {"questions", {{{"tag", "person_specification"}, {"text", "How do you teach?"}}}}};
    const auto judged = checks::job(good, 2, items, kYear);
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->matches[0].evidence, jobs::Evidence::Shown);
    EXPECT_EQ(judged->matches[0].quote, "Weekly teaching for FY1 doctors");
    EXPECT_EQ(judged->matches[1].evidence, jobs::Evidence::NotShown);
    const std::vector<std::pair<const char*, json>> bad{
        {"met without an item",
         with(good, "criteria", {{{"index", 0}, {"status", "met"}}, {{"index", 1}, {"status", "not_met"}}})},
        {"an item that is not confirmed",
         with(good, "criteria",
              {{{"index", 0}, {"status", "partly"}, {"item", 3}}, {{"index", 1}, {"status", "not_met"}}})},
        {"a criterion left out", with(good, "criteria", {{{"index", 0}, {"status", "not_met"}}})},
        {"an unknown status",
         with(good, "criteria",
              {{{"index", 0}, {"status", "maybe"}}, {{"index", 1}, {"status", "not_met"}}})},
        {"an unknown tag", with(good, "questions", {{{"tag", "trivia"}, {"text", "How do you teach?"}}})},
        {"no questions", with(good, "questions", json::array())},
    };
    for (const auto& [name, reply] : bad)
        EXPECT_FALSE(checks::job(reply, 2, items, kYear)) << name;
}

TEST(ModelReplyChecksTest, JsonIsFoundInAModelsTextOrNot) {
    EXPECT_EQ(writer::ModelClient::jsonInText("```json\n{\"a\": 1}\n```"), json({{"a", 1}}));
    EXPECT_EQ(writer::ModelClient::jsonInText("Sure: {\"a\": {\"b\": 2}} Hope that helps."),
              json({{"a", {{"b", 2}}}}));
    for (const char* text : {"", "no json here", "{\"a\": ", "[1, 2]", "} {"})
        EXPECT_FALSE(writer::ModelClient::jsonInText(text)) << text;
}
