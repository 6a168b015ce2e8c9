#pragma once
#include "support/Api.h"
#include "support/DatabaseRead.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Helpers shared by the practice suites: a candidate who may practise, starting sessions, sending
// turns, and reading what the server stored.
template <typename Suite> class PracticeServerTest : public SharedServerTest<Suite> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    using SharedServerTest<Suite>::server;
    using SharedServerTest<Suite>::database;

    // Signed in, past the emailed code, and agreed to answer feedback.
    TestUser candidate() {
        TestUser user = api.signUp();
        api.passSecondStep(user);
        agreeToFeedback(user, "answer-feedback-2026-12-02");
        return user;
    }
    void agreeToFeedback(const TestUser& user, const std::string& version) {
        const Reply reply =
            api.rpc("record_answer_feedback_consent",
                    {{"p_granted", true}, {"p_version", version}, {"p_platform", "web"}}, user.accessToken);
        ASSERT_EQ(reply.status, 200) << reply.raw;
    }

    static std::string questionId(const std::string& code);
    static std::string installation(int n = 1) {
        return "00000000-0000-4000-8000-00000000000" + std::to_string(n);
    }

    Reply startPractice(const TestUser& user, const std::string& code, int inst = 1) {
        return api.rpc("start_practice",
                       {{"p_installation_id", installation(inst)}, {"p_question", questionId(code)}},
                       user.accessToken);
    }
    Reply startMock(const TestUser& user, const std::string& mode, int inst = 1,
                    const std::string& pathway = "st3") {
        return api.rpc(
            "start_mock",
            {{"p_installation_id", installation(inst)}, {"p_mode", mode}, {"p_pathway_code", pathway}},
            user.accessToken);
    }
    Reply answer(const TestUser& user, const std::string& id, const std::string& text, const std::string& ref,
                 const nlohmann::json& voice = nullptr) {
        nlohmann::json body{{"interview_question_id", id}, {"answer_text", text}, {"client_ref", ref}};
        if (!voice.is_null())
            body["voice"] = voice;
        return api.fn("practice-turn", body, user.accessToken);
    }
    Reply skip(const TestUser& user, const std::string& id) {
        return api.fn("practice-turn", {{"interview_question_id", id}, {"skip", true}}, user.accessToken);
    }

    // One value of the first row of a query on the server's database, as text ("" for none or null).
    std::string sqlValue(const std::string& sql);
    int answerRows(const std::string& interviewQuestionId) {
        return std::stoi(sqlValue("SELECT COUNT(*) FROM interview_answers WHERE question_id = '" +
                                  interviewQuestionId + "'"));
    }

    Api api{server()};
};

std::string stableQuestionId(const std::string& code);

template <typename Suite> std::string PracticeServerTest<Suite>::questionId(const std::string& code) {
    return stableQuestionId(code);
}
template <typename Suite> std::string PracticeServerTest<Suite>::sqlValue(const std::string& sql) {
    return firstSqlValue(database(), sql);
}

// A strong answer that mentions a language barrier (which prompts that question's follow-up), and
// one that mentions nothing any follow-up of it waits for.
inline const char* kBarrierAnswer =
    "When I was an FY2, an elderly woman who spoke only Polish was admitted with chest pain. The language "
    "barrier meant she could not tell us her symptoms. I booked a professional interpreter through language "
    "line "
    "rather than asking her son, and I checked understanding with teach-back. As a result she agreed to the "
    "plan "
    "and I learned to book interpreters early.";
inline const char* kQuietAnswer =
    "I looked after a distressed man on the ward. I moved him to a quiet space, sat down with him and spoke "
    "slowly, and asked him to explain back the plan. He settled and accepted treatment.";
