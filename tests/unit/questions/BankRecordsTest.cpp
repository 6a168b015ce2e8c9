/*
 * Unit tests that pin down how question-bank records are read from JSON, and the labels and routes
 * shown for them. Missing or null fields read as their defaults, and fractional counts are
 * truncated. A flag is set only by the literal true. A value of the wrong type throws ReadError
 * for the whole record. A memory aid that is malformed is dropped rather than failing. The last
 * test covers interview kinds by wire value and the rating given to a score on a scale.
 */
#include "domain/questions/BankRecords.h"
#include "core/router/Routes.h"
#include "domain/common/JsonRead.h"
#include "domain/practice/FullInterview.h"
#include "domain/questions/MemoryAid.h"
#include "domain/questions/Pathway.h"
#include "domain/questions/Vocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Qt returns a null document for text it cannot parse, and its object() is empty, so a typo in a
// literal reads as an empty record rather than failing here.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The closing brace is left off on purpose so that question() can append more fields before
// closing it.
const char* kQuestion = R"({"id":"q1","code":"ST3-01","question_text":"Why?","question_format":"scenario")";

QJsonObject question(const char* extra) {
    // question("") yields kQuestion + "}", and question(R"("difficulty":2.7)") yields kQuestion +
    // ",\"difficulty\":2.7}", so each case adds only the fields it tests.
    return json((std::string(kQuestion) + (*extra ? "," : "") + extra + "}").c_str());
}

TEST(BankRecords, ReadingRules) {
    // The lenient rules: what may be missing or null reads as its default.
    const CategorySummary bare = CategorySummary::fromJson(json(
        R"({"number":3,"code":"c","name":"Clinical","expectation":null,"subcategories":null,"published":null})"));
    EXPECT_EQ(bare.number, 3);
    EXPECT_EQ(bare.expectation, QString());
    EXPECT_TRUE(bare.subcategories.isEmpty());
    EXPECT_EQ(bare.published, 0);
    const CategorySummary topics = CategorySummary::fromJson(json(
        R"({"number":1,"code":"c","name":"n","in_review":2.9,"subcategories":[{"code":"t","name":"Topic","published":null}]})"));
    ASSERT_EQ(topics.subcategories.size(), 1);
    EXPECT_EQ(topics.subcategories[0].published, 0);
    // 2.9 reads as 2, not 3: counts are truncated, not rounded, as is difficulty 2.7 below.
    EXPECT_EQ(topics.inReview, 2);

    EXPECT_EQ(QuestionSummary::fromJson(question(R"("difficulty":2.7)")).difficulty, 2);
    // With no difficulty field, the default value reads with the label "Hardest".
    EXPECT_EQ(Vocabulary::difficultyLabel(QuestionSummary::fromJson(question("")).difficulty), s("Hardest"));
    // The text "true" and the number 1 do not set a flag and do not throw; only the JSON literal
    // true does.
    EXPECT_FALSE(QuestionSummary::fromJson(question(R"("is_advanced":"true")")).isAdvanced);
    EXPECT_FALSE(QuestionSummary::fromJson(question(R"("specialty_specific":1)")).specialtySpecific);
    EXPECT_TRUE(QuestionSummary::fromJson(question(R"("is_advanced":true)")).isAdvanced);

    const QuestionDetail detail = QuestionDetail::fromJson(question(
        R"("expected_elements":[1,"Escalate"],"review_due_at":"2027-01-31T09:00:00Z","followups":[{"text":"And then?","trigger":null}],"references":[{"title":"GMC","url":"https://www.gmc-uk.org"}])"));
    // A number inside a text list is kept as its text "1", while an object in such a list throws
    // (see the wrong-type cases).
    EXPECT_EQ(detail.expectedElements, (QStringList{s("1"), s("Escalate")}));
    ASSERT_TRUE(detail.reviewDueAt);
    EXPECT_EQ(detail.reviewDueAt->toUTC(), QDateTime(QDate(2027, 1, 31), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(detail.followups.size(), 1);
    EXPECT_FALSE(detail.followups[0].trigger);
    EXPECT_EQ(detail.references[0].url, s("https://www.gmc-uk.org"));
    // A date that cannot be parsed leaves reviewDueAt empty instead of failing the record.
    EXPECT_FALSE(QuestionDetail::fromJson(question(R"("review_due_at":"next spring")")).reviewDueAt);

    const PersonalQuestion fromCv = PersonalQuestion::fromJson(
        json(R"({"id":"p","question_text":"Tell us","tag":"cv_specific","personalised_model_answers":[]})"));
    EXPECT_FALSE(fromCv.fromUsp);
    // The tag cv_specific does not set fromUsp, and an empty answers list leaves no answer plan.
    EXPECT_FALSE(fromCv.answerPlan);
    const PersonalQuestion fromUsp = PersonalQuestion::fromJson(json(
        R"({"id":"p","question_text":"Tell us","tag":"usp_based","personalised_model_answers":[{"answer_text":"First"},{"answer_text":"Second"}]})"));
    EXPECT_TRUE(fromUsp.fromUsp);
    // Only the first personalised answer becomes the plan; "Second" is not kept.
    EXPECT_EQ(fromUsp.answerPlan, s("First"));

    const ModelAnswer noText = ModelAnswer::fromJson(json(R"({"access":"ok"})"));
    EXPECT_EQ(noText.access, ModelAnswerAccess::ok);
    EXPECT_FALSE(noText.answer);
    // An access value that is not recognised reads as notAvailable even when an answer is present,
    // and so does a missing access.
    EXPECT_EQ(ModelAnswer::fromJson(json(R"({"access":"no_answer","answer":"x"})")).access,
              ModelAnswerAccess::notAvailable);
    EXPECT_EQ(ModelAnswer::fromJson(json("{}")).access, ModelAnswerAccess::notAvailable);
    EXPECT_EQ(Pathway::fromJson(json(R"({"code":"st3","name":"ST3","description":null})")).description,
              QString());
}

TEST(BankRecords, AValueOfTheWrongTypeFailsTheWholeRecord) {
    // Each case pairs a name, streamed into the failure message, with a call that must throw
    // ReadError.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"required text missing", [] { QuestionSummary::fromJson(json(R"({"id":"q"})")); }},
        {"required text a number", [] { Specialty::fromJson(json(R"({"code":1,"name":"x"})")); }},
        {"count a text", [] { QuestionSummary::fromJson(question(R"("difficulty":"2")")); }},
        {"optional text a number", [] { QuestionSummary::fromJson(question(R"("subcategory_name":7)")); }},
        {"text list not a list",
         [] { QuestionDetail::fromJson(question(R"("expected_elements":"Escalate")")); }},
        {"text list of objects", [] { QuestionDetail::fromJson(question(R"("competencies":[{}])")); }},
        {"topics not objects",
         [] { CategorySummary::fromJson(json(R"({"code":"c","name":"n","subcategories":[1]})")); }},
        {"answer plan not an object",
         [] {
             PersonalQuestion::fromJson(
                 json(R"({"id":"p","question_text":"q","personalised_model_answers":[1]})"));
         }},
        {"a reply that is not a list", [] { JsonRead::objectList(QJsonValue()); }},
    };
    for (const auto& [name, read] : cases)
        EXPECT_THROW(read(), ReadError) << name;
}

TEST(BankVocabulary, LabelsAndRoutes) {
    // A known pathway code maps to its display label; unknown codes and formats pass through
    // unchanged.
    EXPECT_EQ(Vocabulary::pathwayLabel(s("trust_grade")), s("Registrar \u2013 Trust Grade"));
    EXPECT_EQ(Vocabulary::pathwayLabel(s("foundation")), s("foundation"));
    EXPECT_EQ(Vocabulary::formatLabel(s("viva")), s("viva"));
    // 7 lies outside 0 to 3 and still gets the lowest label, "Rarely asked".
    const std::vector<std::pair<int, const char*>> emphases{
        {3, "Core"}, {2, "Often asked"}, {1, "Sometimes asked"}, {0, "Rarely asked"}, {7, "Rarely asked"}};
    for (const auto& [value, label] : emphases)
        EXPECT_EQ(Vocabulary::emphasisLabel(value), s(label)) << value;
    EXPECT_EQ(Routes::practiceFor(s("st3")), s("/practice?pathway=st3"));
    EXPECT_EQ(Routes::practiceFor(s("st3"), s("cardiology")),
              s("/practice?pathway=st3&specialty=cardiology"));
    // Query values are percent-encoded, so "a&b" becomes a%26b; in a path segment "/" becomes %2F.
    EXPECT_EQ(Routes::practiceCategory(s("st3"), 4, s("a&b")), s("/practice/st3/4?specialty=a%26b"));
    EXPECT_EQ(Routes::question(s("a/b")), s("/questions/a%2Fb"));
    EXPECT_EQ(Routes::interview(s("mock"), s("st3")), s("/interview/mock?pathway=st3"));
}

} // namespace

namespace {

TEST(MemoryAid, ParsesOnlyAWellFormedAid) {
    const std::optional<MemoryAid> star = MemoryAid::tryParse(json(
        R"({"word":"STAR","basis":"STAR","letters":[{"cue":"Situation","covered":true},{"cue":"Task","covered":"true"},{"cue":"Action","covered":true},{"cue":"Result"}]})"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->letters.size(), 4);
    // The letter at index 1 reads as "T", and its covered flag stays false because the text "true"
    // is not the literal.
    EXPECT_EQ(star->letters[1].letter, s("T"));
    EXPECT_FALSE(star->letters[1].covered); // the text "true" is not the literal
    EXPECT_FALSE(star->everyLetterCovered());
    // The spoken form is "Mnemonic" followed by each letter, separated by spaces.
    EXPECT_EQ(star->spokenWord(), s("Mnemonic S T A R"));
    EXPECT_EQ(star->basis, s("STAR"));

    // Each malformed aid yields no value rather than an exception: a letter count that differs
    // from the word, empty content, or a field of the wrong type.
    const std::vector<std::pair<const char*, const char*>> dropped{
        {"one letter short", R"({"word":"ABC","letters":[{"cue":"a"},{"cue":"b"}]})"},
        {"empty word and letters", R"({"word":"","letters":[]})"},
        {"a cue that is a number", R"({"word":"AB","letters":[{"cue":"a"},{"cue":2}]})"},
        {"letters not a list", R"({"word":"A","letters":{"cue":"a"}})"},
        {"word not a text", R"({"word":1,"letters":[{"cue":"a"}]})"},
    };
    for (const auto& [name, text] : dropped)
        EXPECT_FALSE(MemoryAid::tryParse(json(text))) << name;
    EXPECT_FALSE(MemoryAid::tryParse(QJsonValue(s("STAR"))));
    // A basis of the wrong type breaks the reading of the assessment that carries the aid.
    EXPECT_THROW(MemoryAid::tryParse(json(R"({"word":"A","basis":3,"letters":[{"cue":"a"}]})")), ReadError);
    const std::optional<MemoryAid> all = MemoryAid::tryParse(
        json(R"({"word":"AB","letters":[{"cue":"a","covered":true},{"cue":"b","covered":true}]})"));
    ASSERT_TRUE(all);
    // everyLetterCovered holds only when every letter has covered set to true.
    EXPECT_TRUE(all->everyLetterCovered());
}

} // namespace

namespace {

TEST(FullInterview, KindsByWireValueAndRatingsAtTheirBounds) {
    // Wire values are matched exactly, so "Mock" finds no kind.
    EXPECT_EQ(FullInterview::fromWire(s("panel")), FullInterview::panel());
    EXPECT_FALSE(FullInterview::fromWire(s("Mock")));
    ASSERT_EQ(FullInterview::all().size(), 2);
    EXPECT_EQ(FullInterview::all().first().wireValue, s("mock"));
    // Each tuple is scale, score and expected rating. They sit either side of the bounds: 3.0 of 5
    // is average while 2.9 is poor, and 4.0 of 5 and 8.0 of 10 are both good. A scale of zero or
    // less rates poor whatever the score.
    const std::vector<std::tuple<int, double, Rating>> cases{
        {5, 4.0, Rating::good}, {5, 3.0, Rating::average}, {5, 2.9, Rating::poor}, {10, 8.0, Rating::good},
        {0, 5.0, Rating::poor}, {-1, 3.0, Rating::poor},   {5, 5.0, Rating::good}, {5, 0.0, Rating::poor},
    };
    for (const auto& [scale, score, rating] : cases)
        EXPECT_EQ(ratingFor(scale, score), rating) << score << " of " << scale;
    EXPECT_EQ(ratingLabel(Rating::average), s("Average"));
}

} // namespace
