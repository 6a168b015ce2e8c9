/*
 * Tests the JSON readers for practice sessions: PracticeStart, TurnResult with its three kinds,
 * Assessment, InterviewReport and HistoryItem. Each fromJson fills defaults for absent optional
 * fields, drops malformed optional parts, and throws ReadError when a required field is missing or
 * has the wrong type. TurnResult chooses its variant from stage: no stage gives Feedback with an
 * assessment, followup gives FollowUp and next gives NextQuestion.
 */
#include "domain/practice/PracticeRecords.h"
#include "domain/common/JsonRead.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Absent persona, number and total default to interviewer, 1 and 1. The target is 120 seconds, or
// 180 for the scenario format, and a fractional number such as 2.9 becomes 2.
TEST(PracticeRecords, StartDefaultsAndTargetLength) {
    const PracticeStart bare = PracticeStart::fromJson(
        json(R"({"started":true,"session_id":"s","interview_question_id":"q","question_text":"Why?"})"));
    EXPECT_EQ(bare.persona, s("interviewer"));
    EXPECT_EQ(bare.number, 1);
    EXPECT_EQ(bare.total, 1);
    EXPECT_EQ(bare.targetSeconds(), 120);
    const PracticeStart scenario = PracticeStart::fromJson(json(
        R"({"session_id":"s","interview_question_id":"q","question_text":"Why?","question_format":"scenario","number":2.9,"total":8,"persona":"lay_member"})"));
    EXPECT_EQ(scenario.targetSeconds(), 180);
    EXPECT_EQ(scenario.number, 2);
    // personaLabel shows lay_member as Lay member and an unrecognised persona such as chair as
    // Interviewer.
    EXPECT_EQ(personaLabel(scenario.persona), s("Lay member"));
    EXPECT_EQ(personaLabel(s("chair")), s("Interviewer"));
    // No interview_question_id, so the read throws.
    EXPECT_THROW(PracticeStart::fromJson(json(R"({"session_id":"s","question_text":"Why?"})")), ReadError);
}

// With no stage the reply is feedback. Blank received text becomes no answer, non-string strengths
// are dropped, a whitespace-only improved answer becomes none, rule_based sets ruleBased,
// scale_max defaults to 5, and 4 of 5 rates good.
TEST(PracticeRecords, TurnResultsByStage) {
    const TurnResult feedback = TurnResult::fromJson(json(
        R"({"received_answer":"   ","assessment":{"score":4,"strengths":["a",3,null,"b"],"improved_answer":"  ","method":"rule_based","memory_aid":{"word":"AB","letters":[{"cue":"x"}]}}})"));
    ASSERT_TRUE(std::holds_alternative<Feedback>(feedback.kind));
    const Assessment& a = std::get<Feedback>(feedback.kind).assessment;
    EXPECT_EQ(a.strengths, (QStringList{s("a"), s("b")}));
    EXPECT_FALSE(a.improvedAnswer);
    EXPECT_TRUE(a.ruleBased);
    EXPECT_FALSE(a.memoryAid) << "a malformed aid is dropped, the assessment kept";
    EXPECT_EQ(a.scaleMax, 5);
    EXPECT_EQ(a.rating(), Rating::good);
    EXPECT_FALSE(feedback.receivedAnswer);
    EXPECT_FALSE(feedback.followUpAlreadySkipped);

    // With stage followup, a null received_answer marks the follow-up as already skipped, and an
    // assessment that is not an object is ignored rather than failing the read.
    const TurnResult skipped = TurnResult::fromJson(json(
        R"({"stage":"followup","received_answer":null,"interview_question_id":"f","question_text":"And?","assessment":"ignored"})"));
    ASSERT_TRUE(std::holds_alternative<FollowUp>(skipped.kind));
    EXPECT_TRUE(skipped.followUpAlreadySkipped);

    // A next-stage answer keeps its surrounding spaces, unlike the blank feedback answer above,
    // which became none.
    const TurnResult held = TurnResult::fromJson(json(
        R"({"stage":"next","received_answer":" kept ","interview_question_id":"n","question_text":"Next?","number":3,"total":8})"));
    ASSERT_TRUE(std::holds_alternative<NextQuestion>(held.kind));
    EXPECT_EQ(held.receivedAnswer, s(" kept "));
    EXPECT_EQ(std::get<NextQuestion>(held.kind).persona, s("interviewer"));

    // A stage of complete throws, as do a next result lacking number, total and received_answer,
    // and a score given as a string.
    EXPECT_THROW(TurnResult::fromJson(json(R"({"stage":"complete"})")), ReadError);
    EXPECT_THROW(
        TurnResult::fromJson(json(R"({"stage":"next","interview_question_id":"n","question_text":"q"})")),
        ReadError);
    EXPECT_THROW(TurnResult::fromJson(json(R"({"assessment":{"score":"4"}})")), ReadError);
    // A scale_max of 0 rates even a score of 5 as poor.
    const Assessment unscaled =
        std::get<Feedback>(TurnResult::fromJson(json(R"({"assessment":{"score":5,"scale_max":0}})")).kind)
            .assessment;
    EXPECT_EQ(unscaled.rating(), Rating::poor);
}

// An unreadable completed_at becomes none, mode defaults to individual and a competency with no
// score reads as 0. In report questions, blank strengths are dropped while others keep their
// spaces, and a blank improved answer is kept. A missing session_id or a question that is not an
// object throws.
TEST(PracticeRecords, ReportsAndHistory) {
    const InterviewReport report = InterviewReport::fromJson(json(
        R"({"session_id":"s","completed_at":"not a date","competencies":[{"name":"Leadership"}],"questions":[{"number":1,"strengths":["  "," x "],"improved_answer":"  ","score":null}]})"));
    EXPECT_EQ(report.mode, s("individual"));
    EXPECT_FALSE(report.completedAt);
    ASSERT_EQ(report.competencies.size(), 1);
    EXPECT_EQ(report.competencies[0].score, 0.0);
    ASSERT_EQ(report.questions.size(), 1);
    EXPECT_EQ(report.questions[0].strengths, (QStringList{s(" x ")}));
    EXPECT_EQ(report.questions[0].improvedAnswer, s("  "));
    EXPECT_FALSE(report.questions[0].score);
    EXPECT_THROW(InterviewReport::fromJson(json(R"({"questions":[]})")), ReadError);
    EXPECT_THROW(InterviewReport::fromJson(json(R"({"session_id":"s","questions":[1]})")), ReadError);

    // first_question is used as the title only when mode is absent. mock, panel and advanced have
    // fixed titles, and any other mode, or no question, gives Practice question.
    const std::vector<std::pair<const char*, const char*>> titles{
        {R"({"session_id":"a","first_question":"Why medicine?"})", "Why medicine?"},
        {R"({"session_id":"a"})", "Practice question"},
        {R"({"session_id":"a","mode":"mock"})", "Full mock interview"},
        {R"({"session_id":"a","mode":"panel"})", "Panel interview"},
        {R"({"session_id":"a","mode":"advanced"})", "Advanced challenge"},
        {R"({"session_id":"a","mode":"other","first_question":"x"})", "Practice question"},
    };
    for (const auto& [text, title] : titles)
        EXPECT_EQ(HistoryItem::fromJson(json(text)).title(), s(title)) << text;
    // A timestamp with a zone is read as an instant and compared in UTC; overall keeps its
    // fraction.
    const HistoryItem dated = HistoryItem::fromJson(
        json(R"({"session_id":"a","completed_at":"2026-12-01T10:00:00Z","overall":72.5})"));
    ASSERT_TRUE(dated.completedAt);
    EXPECT_EQ(dated.completedAt->toUTC(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(dated.overall, 72.5);
}

} // namespace
