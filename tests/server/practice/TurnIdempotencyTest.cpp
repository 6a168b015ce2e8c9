#include "PracticeServerTest.h"

#include <future>
#include <thread>

using nlohmann::json;

// A turn's client_ref makes it safe to send again: retries, late duplicates and requests that
// race each other all end with one stored answer and one result.
namespace {
class TurnIdempotencyTest : public PracticeServerTest<TurnIdempotencyTest> {
  protected:
    TestUser user = candidate();

    std::string startedQuestion() {
        const Reply started = startPractice(user, "ST3-COM-03");
        EXPECT_EQ(started.body["started"], true) << started.raw;
        return started.body.value("interview_question_id", "");
    }

    // Sends the bodies at once, each from its own client and thread.
    std::vector<Reply> race(const std::vector<json>& bodies) {
        std::vector<std::future<Reply>> pending;
        std::promise<void> go;
        std::shared_future<void> ready = go.get_future().share();
        for (const json& body : bodies)
            pending.push_back(std::async(std::launch::async, [this, body, ready] {
                Api own(server());
                ready.wait();
                return own.fn("practice-turn", body, user.accessToken);
            }));
        go.set_value();
        std::vector<Reply> replies;
        for (auto& p : pending)
            replies.push_back(p.get());
        return replies;
    }
};

json withoutReceived(json reply) {
    reply.erase("received_answer");
    return reply;
}
} // namespace

TEST_F(TurnIdempotencyTest, TheSameReferenceGetsTheSameResult) {
    const std::string id = startedQuestion();
    const Reply first = answer(user, id, kBarrierAnswer, "same");
    ASSERT_EQ(first.status, 200) << first.raw;
    const Reply again = answer(user, id, kBarrierAnswer, "same");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_FALSE(again.body.contains("received_answer"));
    EXPECT_EQ(answerRows(id), 1);
    EXPECT_EQ(
        sqlValue("SELECT COUNT(*) FROM interview_session_questions WHERE kind = 'followup' AND session_id = "
                 "(SELECT session_id FROM interview_session_questions WHERE id = '" +
                 id + "')"),
        "1")
        << "a retry does not ask a second follow-up";
}

TEST_F(TurnIdempotencyTest, AnotherAnswerForAnAnsweredTurnIsNotTakenAndSaysWhatWas) {
    const std::string id = startedQuestion();
    const Reply first = answer(user, id, kBarrierAnswer, "first");
    ASSERT_EQ(first.status, 200) << first.raw;
    const Reply second = answer(user, id, kQuietAnswer, "second");
    ASSERT_EQ(second.status, 200) << second.raw;
    EXPECT_EQ(second.body["received_answer"], kBarrierAnswer);
    EXPECT_EQ(withoutReceived(second.body), first.body);
    EXPECT_EQ(sqlValue("SELECT answer_text FROM interview_answers WHERE question_id = '" + id + "'"),
              kBarrierAnswer);
}

TEST_F(TurnIdempotencyTest, AnAnswerToASkippedFollowUpSaysItWasSkipped) {
    const std::string id = startedQuestion();
    const Reply followUp = answer(user, id, kBarrierAnswer, "main");
    ASSERT_EQ(followUp.body["stage"], "followup") << followUp.raw;
    const std::string followUpId = followUp.body["interview_question_id"];
    const Reply skipped = skip(user, followUpId);
    ASSERT_EQ(skipped.status, 200) << skipped.raw;
    const Reply late = answer(user, followUpId, "A late answer to the follow-up.", "late");
    ASSERT_EQ(late.status, 200) << late.raw;
    ASSERT_TRUE(late.body.contains("received_answer"));
    EXPECT_TRUE(late.body["received_answer"].is_null());
    EXPECT_EQ(withoutReceived(late.body), skipped.body);
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM interview_answers WHERE question_id = '" + followUpId +
                       "' AND answer_text IS NULL"),
              "1");
}

TEST_F(TurnIdempotencyTest, ConcurrentCopiesOfOneAnswerStoreItOnce) {
    const std::string id = startedQuestion();
    const json body{{"interview_question_id", id}, {"answer_text", kBarrierAnswer}, {"client_ref", "racing"}};
    const std::vector<Reply> replies = race(std::vector<json>(6, body));
    std::optional<json> result;
    for (const Reply& reply : replies) {
        if (reply.status == 409) {
            EXPECT_EQ(reply.body["error"], "turn_in_progress") << reply.raw;
            continue;
        }
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_FALSE(reply.body.contains("received_answer")) << reply.raw;
        if (result) {
            EXPECT_EQ(reply.body, *result);
        }
        result = reply.body;
    }
    ASSERT_TRUE(result) << "no copy was answered";
    EXPECT_EQ(answerRows(id), 1);
    // What a client does after turn_in_progress: send the same answer again.
    EXPECT_EQ(answer(user, id, kBarrierAnswer, "racing").body, *result);
}

TEST_F(TurnIdempotencyTest, ConcurrentDifferentAnswersKeepExactlyOne) {
    const std::string id = startedQuestion();
    std::vector<json> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back({{"interview_question_id", id},
                          {"answer_text", std::string(kQuietAnswer) + " Version " + std::to_string(i) + "."},
                          {"client_ref", "ref-" + std::to_string(i)}});
    const std::vector<Reply> replies = race(bodies);
    EXPECT_EQ(answerRows(id), 1);
    const std::string kept =
        sqlValue("SELECT answer_text FROM interview_answers WHERE question_id = '" + id + "'");
    int taken = 0;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const Reply& reply = replies[i];
        if (reply.status == 409) {
            EXPECT_EQ(reply.body["error"], "turn_in_progress") << reply.raw;
            continue;
        }
        ASSERT_EQ(reply.status, 200) << reply.raw;
        if (reply.body.contains("received_answer"))
            EXPECT_EQ(reply.body["received_answer"], kept);
        else {
            ++taken;
            EXPECT_EQ(bodies[i]["answer_text"], kept);
        }
    }
    EXPECT_LE(taken, 1);
    const Reply retry = answer(user, id, "Yet another answer.", "late");
    EXPECT_EQ(retry.body["received_answer"], kept) << retry.raw;
}

// A claim left by a request that never finished (the server stopped mid-turn) holds the turn only
// for a while; after that the candidate's resend is taken.
TEST_F(TurnIdempotencyTest, AnAbandonedClaimIsTakenOverAfterAMinute) {
    const std::string id = startedQuestion();
    execSql(database(),
            "INSERT INTO interview_answers (question_id, client_ref, answer_text, state, claimed_at, "
            "created_at) VALUES ('" +
                id + "', 'lost', 'lost', 'assessing', CAST(strftime('%s', 'now') AS INTEGER), 'x')");
    const Reply held = answer(user, id, kQuietAnswer, "resend");
    EXPECT_EQ(held.status, 409);
    EXPECT_EQ(held.body["error"], "turn_in_progress");
    api.advanceClock(61);
    const Reply taken = answer(user, id, kQuietAnswer, "resend");
    ASSERT_EQ(taken.status, 200) << taken.raw;
    EXPECT_FALSE(taken.body.contains("received_answer"));
    EXPECT_EQ(sqlValue("SELECT answer_text FROM interview_answers WHERE question_id = '" + id + "'"),
              kQuietAnswer);
}
