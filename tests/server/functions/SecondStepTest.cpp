#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {
const json kSend = {{"purpose", "sign_in"}, {"channel", "email"}};
const std::string kInstallation = "0b6f7c8e-2f61-4c4e-9a57-3f1c2d9e8a10";

class SecondStepTest : public SharedServerTest<SecondStepTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    Api api{server()};
    TestUser user = api.signUp();

    Reply send() { return api.fn("otp-send", kSend, user.accessToken); }
    Reply verify(const std::string& code) {
        return api.fn("otp-verify", {{"purpose", "sign_in"}, {"code", code}}, user.accessToken);
    }
    std::string wrongCode() {
        const std::string right = api.codeFromMail(user.email);
        return right == "000000" ? "111111" : "000000";
    }
    bool verified(const std::string& installation = kInstallation) {
        const Reply status =
            api.rpc("my_session_status", {{"p_installation_id", installation}}, user.accessToken);
        EXPECT_EQ(status.status, 200) << status.raw;
        return status.body.value("second_factor_ok", json()) == json(true);
    }
};

void expectRule(const Reply& reply, int status, const std::string& rule) {
    EXPECT_EQ(reply.status, status) << reply.raw;
    EXPECT_EQ(reply.body.value("error", ""), rule) << reply.raw;
}
} // namespace

TEST_F(SecondStepTest, ACodeFromTheOutboxVerifiesThisSessionOnThisInstallation) {
    EXPECT_FALSE(verified());
    const Reply sent = send();
    ASSERT_EQ(sent.status, 200) << sent.raw;
    EXPECT_TRUE(sent.body["to"].is_string());
    EXPECT_EQ(sent.body["resend_after"], 60);
    expectRule(verify(wrongCode()), 400, "wrong_code");
    EXPECT_EQ(verify(api.codeFromMail(user.email)).status, 200);
    EXPECT_TRUE(verified());
    EXPECT_FALSE(verified("7d3c1b2a-0f9e-4d8c-b7a6-5e4f3d2c1b0a"))
        << "another installation with the same token";

    const TestUser otherSession = api.signIn(user.email, user.password);
    const Reply other =
        api.rpc("my_session_status", {{"p_installation_id", kInstallation}}, otherSession.accessToken);
    EXPECT_EQ(other.body["second_factor_ok"], false) << "a new session needs its own code";
}

TEST_F(SecondStepTest, CooldownAndHourlyLimit) {
    ASSERT_EQ(send().status, 200);
    expectRule(send(), 429, "cooldown");
    for (int i = 0; i < 4; ++i) {
        api.advanceClock(61);
        const Reply again = send();
        ASSERT_EQ(again.status, 200) << i << again.raw;
    }
    api.advanceClock(61);
    expectRule(send(), 429, "rate_limited");
    api.advanceClock(3600);
    user = api.signIn(user.email, user.password); // the old access token has expired meanwhile
    EXPECT_EQ(send().status, 200);
}

TEST_F(SecondStepTest, CodesExpireAfterFiveMinutes) {
    ASSERT_EQ(send().status, 200);
    const std::string code = api.codeFromMail(user.email);
    api.advanceClock(5 * 60);
    expectRule(verify(code), 400, "expired");
}

TEST_F(SecondStepTest, FiveWrongTriesKillTheCode) {
    expectRule(verify("123456"), 400, "no_code");
    ASSERT_EQ(send().status, 200);
    const std::string right = api.codeFromMail(user.email);
    const std::string wrong = wrongCode();
    for (int i = 0; i < 4; ++i)
        expectRule(verify(wrong), 400, "wrong_code");
    expectRule(verify(wrong), 400, "too_many_attempts");
    expectRule(verify(right), 400, "no_code");
}

TEST_F(SecondStepTest, TenWrongCodesLockForThirtyMinutes) {
    for (int round = 0; round < 2; ++round) {
        api.advanceClock(61);
        ASSERT_EQ(send().status, 200);
        const std::string wrong = wrongCode();
        for (int i = 0; i < 4; ++i)
            expectRule(verify(wrong), 400, "wrong_code");
        expectRule(verify(wrong), round == 0 ? 400 : 429, round == 0 ? "too_many_attempts" : "locked");
    }
    api.advanceClock(61);
    expectRule(send(), 429, "locked");
    expectRule(verify("123456"), 429, "locked");
    api.advanceClock(30 * 60);
    const Reply unlocked = send();
    ASSERT_EQ(unlocked.status, 200) << unlocked.raw;
    EXPECT_EQ(verify(api.codeFromMail(user.email)).status, 200);
}

TEST_F(SecondStepTest, AFailedEmailIsReportedAndNotCounted) {
    const auto outbox = server().dataDir() / "outbox";
    const auto aside = server().dataDir() / "outbox-aside";
    std::filesystem::rename(outbox, aside);
    { std::ofstream blocker(outbox); }
    const Reply failed = send();
    std::filesystem::remove(outbox);
    std::filesystem::rename(aside, outbox);
    EXPECT_EQ(failed.body.value("error", ""), "delivery_failed") << failed.raw;
    EXPECT_GE(failed.status, 400);
    EXPECT_EQ(send().status, 200) << "no cooldown after a failed send";
}

TEST_F(SecondStepTest, MalformedRequests) {
    struct Case {
        std::string function;
        json body;
    };
    const Case cases[] = {
        {"otp-send", {{"purpose", "payment"}, {"channel", "email"}}},
        {"otp-send", {{"purpose", "sign_in"}, {"channel", "sms"}}},
        {"otp-verify", {{"purpose", "sign_in"}, {"code", 123456}}},
        {"otp-verify", {{"purpose", "sign_in"}}},
    };
    for (const Case& c : cases)
        expectRule(api.fn(c.function, c.body, user.accessToken), 400, "invalid_request");
    expectRule(api.fn("otp-send", kSend, ""), 401, "not_authenticated");
    const Reply status =
        api.rpc("my_session_status", {{"p_installation_id", "not-a-uuid"}}, user.accessToken);
    EXPECT_EQ(status.status, 400);
}
