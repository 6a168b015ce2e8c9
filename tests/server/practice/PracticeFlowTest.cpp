#include "PracticeServerTest.h"

#include <map>
#include <set>

using nlohmann::json;

namespace {
class PracticeFlowTest : public PracticeServerTest<PracticeFlowTest> {
  protected:
    TestUser user = candidate();

    // Answers every question of a started mock or panel until it completes; follow-ups are
    // answered too. Returns the main questions as they were asked.
    std::vector<json> sitInterview(const json& started) {
        std::vector<json> asked{started};
        std::string id = started["interview_question_id"];
        for (int turn = 0; turn < 40; ++turn) {
            const Reply reply = answer(user, id, kBarrierAnswer, "ref-" + id);
            EXPECT_EQ(reply.status, 200) << reply.raw;
            const std::string stage = reply.body.value("stage", "");
            if (stage == "complete")
                return asked;
            EXPECT_TRUE(stage == "next" || stage == "followup") << reply.raw;
            if (stage == "next")
                asked.push_back(reply.body);
            id = reply.body["interview_question_id"];
        }
        ADD_FAILURE() << "the interview never completed";
        return asked;
    }

    // The bank category of each main question of a session, in the order asked.
    std::vector<std::string> categoriesAsked(const std::string& session) {
        std::vector<std::string> out;
        for (int number = 1;; ++number) {
            const std::string code = sqlValue(
                "SELECT c.code FROM interview_session_questions q JOIN interview_questions b ON b.id = "
                "q.bank_question_id JOIN interview_categories c ON c.id = b.category_id WHERE q.session_id = "
                "'" +
                session + "' AND q.kind = 'main' AND q.number = " + std::to_string(number));
            if (code.empty())
                return out;
            out.push_back(code);
        }
    }
};
} // namespace

TEST_F(PracticeFlowTest, SingleQuestionWithFollowUpEndsInFeedbackAndAReport) {
    const Reply started = startPractice(user, "ST3-COM-03");
    ASSERT_EQ(started.status, 200) << started.raw;
    EXPECT_EQ(started.body["started"], true);
    EXPECT_EQ(started.body["persona"], "interviewer");
    EXPECT_EQ(started.body["number"], 1);
    EXPECT_EQ(started.body["total"], 1);
    EXPECT_EQ(started.body["question_format"], "experience");
    const std::string session = started.body["session_id"];

    const Reply followUp = answer(user, started.body["interview_question_id"], kBarrierAnswer, "r1");
    ASSERT_EQ(followUp.status, 200) << followUp.raw;
    ASSERT_EQ(followUp.body["stage"], "followup");
    EXPECT_FALSE(followUp.body.contains("assessment"));
    EXPECT_NE(followUp.body["interview_question_id"], started.body["interview_question_id"]);
    const std::string followUpText = followUp.body["question_text"];

    const Reply feedback = answer(user, followUp.body["interview_question_id"],
                                  "I would use a telephone interpreter again.", "r2");
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    EXPECT_EQ(feedback.body["stage"], "feedback");
    const json& a = feedback.body["assessment"];
    EXPECT_EQ(a["method"], "rule_based");
    EXPECT_EQ(a["scale_max"], 5);
    EXPECT_TRUE(a["score"].is_number());
    EXPECT_EQ(a["memory_aid"]["word"], "STAR");
    EXPECT_FALSE(a["strengths"].empty());

    const Reply report = api.rpc("interview_report", {{"p_session", session}}, user.accessToken);
    ASSERT_EQ(report.status, 200) << report.raw;
    EXPECT_EQ(report.body["mode"], "individual");
    EXPECT_EQ(report.body["pathway"], "st3");
    ASSERT_EQ(report.body["questions"].size(), 1u);
    const json& q = report.body["questions"][0];
    EXPECT_EQ(q["answer"], kBarrierAnswer);
    EXPECT_EQ(q["followup"], followUpText);
    EXPECT_EQ(q["followup_answer"], "I would use a telephone interpreter again.");
    EXPECT_EQ(q["score"], a["score"]);
    EXPECT_DOUBLE_EQ(report.body["overall"].get<double>(),
                     std::round(a["score"].get<double>() / 5 * 1000) / 10);
    EXPECT_FALSE(report.body["competencies"].empty());
    EXPECT_FALSE(report.body["completed_at"].is_null());

    const Reply history = api.rpc("interview_history", json::object(), user.accessToken);
    ASSERT_EQ(history.status, 200) << history.raw;
    ASSERT_EQ(history.body.size(), 1u);
    EXPECT_EQ(history.body[0]["session_id"], session);
    EXPECT_EQ(history.body[0]["first_question"], started.body["question_text"]);
}

TEST_F(PracticeFlowTest, AnAnswerThatPromptsNoFollowUpGetsFeedbackAtOnce) {
    const Reply started = startPractice(user, "ST3-COM-03");
    ASSERT_EQ(started.status, 200) << started.raw;
    const Reply feedback = answer(user, started.body["interview_question_id"], kQuietAnswer, "q1");
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    EXPECT_EQ(feedback.body["stage"], "feedback");
    EXPECT_EQ(feedback.body["assessment"]["method"], "rule_based");
}

TEST_F(PracticeFlowTest, ASkippedFollowUpStillGivesFeedbackOnTheMainAnswer) {
    const Reply started = startPractice(user, "ST3-COM-03");
    ASSERT_EQ(started.status, 200) << started.raw;
    const Reply followUp = answer(user, started.body["interview_question_id"], kBarrierAnswer, "s1");
    ASSERT_EQ(followUp.body["stage"], "followup") << followUp.raw;
    const Reply feedback = skip(user, followUp.body["interview_question_id"]);
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    EXPECT_EQ(feedback.body["stage"], "feedback");
    const Reply report =
        api.rpc("interview_report", {{"p_session", started.body["session_id"]}}, user.accessToken);
    EXPECT_TRUE(report.body["questions"][0]["followup_answer"].is_null()) << report.raw;
    EXPECT_TRUE(report.body["questions"][0]["score"].is_number()) << report.raw;
}

TEST_F(PracticeFlowTest, AFullMockRunsEightQuestionsToItsReport) {
    const Reply started = startMock(user, "mock");
    ASSERT_EQ(started.status, 200) << started.raw;
    EXPECT_EQ(started.body["total"], 8);
    const std::vector<json> asked = sitInterview(started.body);
    ASSERT_EQ(asked.size(), 8u);
    std::set<std::string> texts;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i]["number"], static_cast<int>(i + 1));
        EXPECT_EQ(asked[i]["total"], 8);
        EXPECT_EQ(asked[i]["persona"], "interviewer");
        texts.insert(asked[i]["question_text"].get<std::string>());
    }
    EXPECT_EQ(texts.size(), 8u) << "a question was asked twice";
    // From the candidate's introduction to their values, over eight different categories.
    const std::vector<std::string> categories = categoriesAsked(started.body["session_id"]);
    ASSERT_EQ(categories.size(), 8u);
    EXPECT_EQ(categories.front(), "motivation_career");
    EXPECT_EQ(categories.back(), "ethics_consent_probity");
    EXPECT_EQ(std::set<std::string>(categories.begin(), categories.end()).size(), 8u);

    const Reply report =
        api.rpc("interview_report", {{"p_session", started.body["session_id"]}}, user.accessToken);
    ASSERT_EQ(report.status, 200) << report.raw;
    EXPECT_EQ(report.body["mode"], "mock");
    ASSERT_EQ(report.body["questions"].size(), 8u);
    for (const json& q : report.body["questions"]) {
        EXPECT_EQ(q["answer"], kBarrierAnswer);
        EXPECT_TRUE(q["score"].is_number());
    }
    EXPECT_TRUE(report.body["overall"].is_number());
    for (const json& c : report.body["competencies"]) {
        EXPECT_GE(c["score"].get<double>(), 0);
        EXPECT_LE(c["score"].get<double>(), 100);
    }

    // The next mock avoids the questions just practised.
    const Reply again = startMock(user, "mock");
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(texts.count(again.body["question_text"]), 0u);
    const Reply history = api.rpc("interview_history", json::object(), user.accessToken);
    ASSERT_EQ(history.body.size(), 1u) << "an unfinished session is not history";
    EXPECT_EQ(history.body[0]["mode"], "mock");
    EXPECT_FALSE(history.body[0].contains("first_question"));
}

TEST_F(PracticeFlowTest, APanelsThreeMembersTakeTurnsOverNineQuestions) {
    const Reply started = startMock(user, "panel");
    ASSERT_EQ(started.status, 200) << started.raw;
    const char* personas[] = {"medical_director", "clinical_director", "lay_member"};
    std::string id = started.body["interview_question_id"];
    json current = started.body;
    for (int number = 1; number <= 9; ++number) {
        EXPECT_EQ(current["number"], number);
        EXPECT_EQ(current["total"], 9);
        EXPECT_EQ(current["persona"], personas[(number - 1) % 3]);
        const Reply reply = skip(user, current["interview_question_id"]);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        current = reply.body;
        EXPECT_EQ(current["stage"], number == 9 ? "complete" : "next");
    }
    EXPECT_EQ(current["session_id"], started.body["session_id"]);
    // Each member asks what suits their role: in this pathway there is a suitable question for
    // every turn.
    const std::map<std::string, std::set<std::string>> suits{
        {"medical_director",
         {"audit_quality_improvement", "leadership_teamwork", "patient_safety_governance"}},
        {"clinical_director", {"clinical_prioritisation", "teaching_supervision", "research_evidence"}},
        {"lay_member", {"motivation_career", "communication", "ethics_consent_probity"}}};
    const std::vector<std::string> categories = categoriesAsked(started.body["session_id"]);
    ASSERT_EQ(categories.size(), 9u);
    for (std::size_t i = 0; i < categories.size(); ++i)
        EXPECT_EQ(suits.at(personas[i % 3]).count(categories[i]), 1u)
            << personas[i % 3] << " asked " << categories[i];
    const Reply report =
        api.rpc("interview_report", {{"p_session", started.body["session_id"]}}, user.accessToken);
    ASSERT_EQ(report.status, 200) << report.raw;
    EXPECT_EQ(report.body["mode"], "panel");
    EXPECT_TRUE(report.body["overall"].is_null()) << "nothing was answered, so nothing was scored";
    EXPECT_EQ(report.body["questions"][2]["persona"], "lay_member");
    EXPECT_TRUE(report.body["questions"][2]["answer"].is_null());
}

TEST_F(PracticeFlowTest, HistoryListsFinishedSessionsNewestFirst) {
    std::vector<std::string> finished;
    for (const char* code : {"ST3-COM-03", "ST3-COM-01"}) {
        const Reply started = startPractice(user, code);
        ASSERT_EQ(started.status, 200) << started.raw;
        std::string id = started.body["interview_question_id"];
        for (Reply reply = answer(user, id, kQuietAnswer, "h-" + id); reply.body["stage"] == "followup";
             reply = skip(user, id))
            id = reply.body["interview_question_id"];
        finished.push_back(started.body["session_id"]);
        api.advanceClock(1);
    }
    const Reply abandoned = startPractice(user, "ST3-CLN-03");
    ASSERT_EQ(
        api.rpc("abandon_interview", {{"p_session", abandoned.body["session_id"]}}, user.accessToken).status,
        204);
    startPractice(user, "ST3-CLN-05"); // still open

    const Reply history = api.rpc("interview_history", json::object(), user.accessToken);
    ASSERT_EQ(history.status, 200) << history.raw;
    ASSERT_EQ(history.body.size(), 2u) << history.raw;
    EXPECT_EQ(history.body[0]["session_id"], finished[1]);
    EXPECT_EQ(history.body[1]["session_id"], finished[0]);
    for (const json& item : history.body) {
        EXPECT_EQ(item["mode"], "individual");
        EXPECT_TRUE(item["overall"].is_number()) << item.dump();
        EXPECT_TRUE(item["first_question"].is_string()) << item.dump();
    }
}
