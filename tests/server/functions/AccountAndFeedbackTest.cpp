#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <filesystem>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {
json report(const std::string& reason = "wrong") {
    return {{"reason", reason},
            {"comment", "The feedback mixes up two guidelines."},
            {"question", "Tell us about a time"},
            {"content", "Generated feedback"},
            {"where", "Practice feedback"},
            {"platform", "web"}};
}

class AccountAndFeedbackTest : public SharedServerTest<AccountAndFeedbackTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    static std::size_t objectCount() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator(server().dataDir() / "objects"))
            ++n;
        return n;
    }

    Api api{server()};
    TestUser user = api.signUp();
};
} // namespace

TEST_F(AccountAndFeedbackTest, DeleteAccountLeavesNothingOfTheUser) {
    const TestUser other = api.signUp();
    ASSERT_EQ(api.postRaw("/storage/v1/object/cv-documents/" + other.id + "/cv.pdf", "other",
                          "application/pdf", other.accessToken)
                  .status,
              200);
    const std::size_t othersObjects = objectCount();
    ASSERT_EQ(api.postRaw("/storage/v1/object/cv-documents/" + user.id + "/cv.pdf", "mine", "application/pdf",
                          user.accessToken)
                  .status,
              200);
    ASSERT_EQ(
        api.post("/rest/v1/candidate_usps",
                 {{"statement", "mine"}, {"domain", "clinical"}, {"source", "cv"}, {"status", "accepted"}},
                 user.accessToken)
            .status,
        201);
    ASSERT_EQ(api.post("/rest/v1/candidate_job_applications", {{"job_title", "Registrar"}}, user.accessToken)
                  .status,
              201);
    ASSERT_EQ(api.rpc("record_consent",
                      {{"p_purpose", "voice"},
                       {"p_granted", true},
                       {"p_version", "voice-2026-11"},
                       {"p_platform", "web"},
                       {"p_engine", nullptr}},
                      user.accessToken)
                  .status,
              200);
    ASSERT_EQ(api.fn("report-feedback", report(), user.accessToken).status, 200);
    api.passSecondStep(user);

    const Reply refused = api.fn("delete-account", {{"confirm", "delete"}}, user.accessToken);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["error"], "confirm_required");
    ASSERT_EQ(api.fn("delete-account", {{"confirm", "DELETE"}}, user.accessToken).status, 200);

    EXPECT_EQ(countCellsEqualTo(database(), user.id), 0);
    EXPECT_EQ(objectCount(), othersObjects);
    EXPECT_EQ(api.get("/auth/v1/user", user.accessToken).status, 403);
    EXPECT_THROW(api.signIn(user.email, user.password), std::runtime_error);
    EXPECT_EQ(api.get("/rest/v1/candidate_job_applications", other.accessToken).status, 200);
}

TEST_F(AccountAndFeedbackTest, ReportsGoToSupportAndAreLimited) {
    ASSERT_EQ(api.fn("report-feedback", report("offensive"), user.accessToken).status, 200);
    const json mail = api.lastMailTo(PANELWISE_SUPPORT_EMAIL_FOR_TESTS);
    EXPECT_NE(mail["body"].get<std::string>().find(user.email), std::string::npos);
    EXPECT_NE(mail["body"].get<std::string>().find("The feedback mixes up two guidelines."),
              std::string::npos);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(api.fn("report-feedback", report(), user.accessToken).status, 200);
    const Reply limited = api.fn("report-feedback", report(), user.accessToken);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["error"], "report_limit");
    api.advanceClock(3601);
    user = api.signIn(user.email, user.password); // the old access token has expired meanwhile
    EXPECT_EQ(api.fn("report-feedback", report(), user.accessToken).status, 200);
}

TEST_F(AccountAndFeedbackTest, ReportsWithBadFieldsAreRefused) {
    std::vector<json> bodies;
    bodies.push_back(report("rude"));
    for (const char* field : {"comment", "question", "content", "where", "platform"}) {
        json missing = report();
        missing.erase(field);
        bodies.push_back(missing);
        json wrongType = report();
        wrongType[field] = 7;
        bodies.push_back(wrongType);
    }
    json tooLong = report();
    tooLong["comment"] = std::string(2001, 'x');
    bodies.push_back(tooLong);
    for (const json& body : bodies) {
        const Reply reply = api.fn("report-feedback", body, user.accessToken);
        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_EQ(reply.body["error"], "invalid_request");
    }
}

TEST_F(AccountAndFeedbackTest, ConsentProceduresRecordAndReportVersions) {
    const Reply feedback =
        api.rpc("record_answer_feedback_consent",
                {{"p_granted", true}, {"p_version", "answer-feedback-2026-12-02"}, {"p_platform", "web"}},
                user.accessToken);
    EXPECT_EQ(feedback.status, 200);
    EXPECT_EQ(feedback.body, "answer-feedback-2026-12-02");
    const Reply profile = api.get("/rest/v1/profiles?select=consent_answer_feedback_version&id=eq." + user.id,
                                  user.accessToken);
    EXPECT_EQ(profile.body,
              json::parse(R"([{"consent_answer_feedback_version":"answer-feedback-2026-12-02"}])"));

    auto consent = [&](const std::string& purpose, bool granted, const std::string& version, json engine) {
        return api.rpc("record_consent",
                       {{"p_purpose", purpose},
                        {"p_granted", granted},
                        {"p_version", version},
                        {"p_platform", "web"},
                        {"p_engine", engine}},
                       user.accessToken);
    };
    EXPECT_EQ(consent("voice", true, "voice-2026-11", nullptr).body,
              json::parse(R"({"voice":"voice-2026-11","cloud_speech":{}})"));
    EXPECT_EQ(consent("cloud_speech", true, "cloud-speech-2026-11", "web_chrome").body,
              json::parse(R"({"voice":"voice-2026-11","cloud_speech":{"google":"cloud-speech-2026-11"}})"));
    EXPECT_EQ(consent("cloud_speech", true, "cloud-speech-2026-11", "web_edge").body["cloud_speech"].size(),
              2u);
    EXPECT_EQ(consent("cloud_speech", false, "cloud-speech-2026-11", "web_edge").body,
              json::parse(R"({"voice":"voice-2026-11","cloud_speech":{"google":"cloud-speech-2026-11"}})"));
    EXPECT_EQ(consent("voice", false, "voice-2026-11", nullptr).body,
              json::parse(R"({"voice":null,"cloud_speech":{}})"));
    EXPECT_EQ(consent("cloud_speech", true, "cloud-speech-2026-11", nullptr).status, 400);
    EXPECT_EQ(consent("microphone", true, "v", nullptr).status, 400);

    const Reply anonymous = api.rpc(
        "record_consent", {{"p_purpose", "voice"}, {"p_granted", true}, {"p_version", "voice-2026-11"}}, "");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.body["code"], "42501");
    const Reply unknown =
        api.rpc("record_consent", {{"p_purpose", "voice"}, {"p_surprise", 1}}, user.accessToken);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["code"], "PGRST202");
}
