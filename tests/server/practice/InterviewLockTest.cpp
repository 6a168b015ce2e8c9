#include "PracticeServerTest.h"

using nlohmann::json;

// One candidate, two installations: the interview lock keeps a second installation from starting
// while the first holds an unexpired lock. The server's test clock moves time.
namespace {
class InterviewLockTest : public PracticeServerTest<InterviewLockTest> {
  protected:
    TestUser user = candidate();

    void expectRefusedOn(int inst) {
        const Reply refused = startPractice(user, "ST3-COM-03", inst);
        ASSERT_EQ(refused.status, 200) << refused.raw;
        EXPECT_EQ(refused.body, json({{"started", false}, {"reason", "in_use_elsewhere"}}));
    }
    void expectStartsOn(int inst) {
        const Reply started = startPractice(user, "ST3-COM-03", inst);
        ASSERT_EQ(started.status, 200) << started.raw;
        EXPECT_EQ(started.body["started"], true) << started.raw;
    }
    Reply beat(int inst) {
        return api.rpc("heartbeat_interview_lock", {{"p_installation_id", installation(inst)}},
                       user.accessToken);
    }
};
} // namespace

TEST_F(InterviewLockTest, BeatsKeepTheLockAndItExpiresAboutTwoMinutesAfterTheLast) {
    expectStartsOn(1);
    expectRefusedOn(2);
    for (int i = 0; i < 4; ++i) { // four minutes of beats every 45 s
        api.advanceClock(45);
        ASSERT_EQ(beat(1).body["held"], true);
        expectRefusedOn(2);
    }
    EXPECT_EQ(beat(2).body["held"], false) << "another installation's beat does not take the lock";
    api.advanceClock(110);
    expectRefusedOn(2);
    api.advanceClock(11);
    expectStartsOn(2);
    expectRefusedOn(1);
}

TEST_F(InterviewLockTest, AbandoningOrFinishingReleasesTheLockAtOnce) {
    const Reply started = startPractice(user, "ST3-COM-03", 1);
    ASSERT_EQ(started.body["started"], true) << started.raw;
    const Reply abandoned =
        api.rpc("abandon_interview", {{"p_session", started.body["session_id"]}}, user.accessToken);
    EXPECT_EQ(abandoned.status, 204) << abandoned.raw;
    const Reply second = startPractice(user, "ST3-COM-03", 2);
    ASSERT_EQ(second.body["started"], true) << second.raw;
    const Reply done = answer(user, second.body["interview_question_id"], kQuietAnswer, "done");
    ASSERT_EQ(done.body["stage"], "feedback") << done.raw;
    expectStartsOn(1);
}

TEST_F(InterviewLockTest, TheSameInstallationMayStartAgainAndTheOldSessionEnds) {
    const Reply first = startPractice(user, "ST3-COM-03", 1);
    ASSERT_EQ(first.body["started"], true) << first.raw;
    expectStartsOn(1);
    const Reply late = answer(user, first.body["interview_question_id"], kQuietAnswer, "late");
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.body["error"], "session_not_in_progress");
}

TEST_F(InterviewLockTest, AnotherUsersLockDoesNotCount) {
    expectStartsOn(1);
    const TestUser other = candidate();
    const Reply started = startPractice(other, "ST3-COM-03", 2);
    EXPECT_EQ(started.body["started"], true) << started.raw;
}
