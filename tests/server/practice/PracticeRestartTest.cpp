#include "PracticeServerTest.h"

using nlohmann::json;

// An acknowledged answer is on disk before its reply: a server started again on the same data
// folder holds it, gives the same result to a resend, and the interview carries on.
TEST(PracticeRestartTest, AnAcknowledgedAnswerSurvivesARestartAndTheInterviewCarriesOn) {
    auto first = std::make_unique<ServerProcess>(std::vector<std::string>{"--confirm-email", "off"});
    Api api(*first);
    TestUser user = api.signUp();
    api.passSecondStep(user);
    ASSERT_EQ(
        api.rpc("record_answer_feedback_consent",
                {{"p_granted", true}, {"p_version", "answer-feedback-2026-12-02"}, {"p_platform", "web"}},
                user.accessToken)
            .status,
        200);
    const Reply started = api.rpc("start_mock",
                                  {{"p_installation_id", "00000000-0000-4000-8000-000000000001"},
                                   {"p_mode", "mock"},
                                   {"p_pathway_code", "st3"}},
                                  user.accessToken);
    ASSERT_EQ(started.status, 200) << started.raw;
    const json body{{"interview_question_id", started.body["interview_question_id"]},
                    {"answer_text", kQuietAnswer},
                    {"client_ref", "before-restart"}};
    const Reply acknowledged = api.fn("practice-turn", body, user.accessToken);
    ASSERT_EQ(acknowledged.status, 200) << acknowledged.raw;
    first->stop();

    ServerProcess second({"--confirm-email", "off", "--data", first->dataDir().string()});
    Api again(second);
    const Reply resent = again.fn("practice-turn", body, user.accessToken);
    ASSERT_EQ(resent.status, 200) << resent.raw;
    EXPECT_EQ(resent.body, acknowledged.body);
    const Reply next = again.fn("practice-turn",
                                {{"interview_question_id", acknowledged.body["interview_question_id"]},
                                 {"answer_text", kQuietAnswer},
                                 {"client_ref", "after-restart"}},
                                user.accessToken);
    ASSERT_EQ(next.status, 200) << next.raw;
    EXPECT_TRUE(next.body["stage"] == "next" || next.body["stage"] == "followup") << next.raw;
}
