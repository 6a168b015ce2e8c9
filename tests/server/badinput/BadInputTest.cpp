#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {
class BadInputTest : public SharedServerTest<BadInputTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    httplib::Client raw() const { return httplib::Client(server().baseUrl()); }

    Api api{server()};
    TestUser user = api.signUp();
};

struct Expect {
    int status;
    std::string key;   // member of the error body that carries the code
    std::string value; // expected code
};

void check(const httplib::Result& result, const Expect& expect, const std::string& what) {
    ASSERT_TRUE(result) << what;
    EXPECT_EQ(result->status, expect.status) << what << " " << result->body;
    const json body = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << what << " " << result->body;
    EXPECT_EQ(body.value(expect.key, ""), expect.value) << what << " " << result->body;
}
} // namespace

TEST_F(BadInputTest, TheGatewayWantsTheKey) {
    struct Case {
        std::string path;
        httplib::Headers headers;
        std::string message;
    };
    const Case cases[] = {
        {"/rest/v1/specialties", {}, "No API key found in request"},
        {"/auth/v1/user", {}, "No API key found in request"},
        {"/storage/v1/object/cv-documents", {{"apikey", "wrong"}}, "Invalid API key"},
        {"/functions/v1/otp-send", {{"apikey", "wrong"}}, "Invalid API key"},
    };
    for (const Case& c : cases)
        check(raw().Get(c.path, c.headers), {401, "message", c.message}, c.path);
}

TEST_F(BadInputTest, MalformedBodiesGetEachServicesError) {
    const httplib::Headers headers{{"apikey", PANELWISE_ANON_KEY},
                                   {"Authorization", "Bearer " + user.accessToken}};
    struct Case {
        std::string path;
        Expect malformed;
        Expect oversized;
    };
    const std::string sign = "/storage/v1/object/sign/cv-documents/" + user.id + "/x.pdf";
    const Case cases[] = {
        {"/auth/v1/token?grant_type=password", {400, "code", "bad_json"}, {413, "code", "request_too_large"}},
        {"/rest/v1/candidate_usps", {400, "code", "PGRST102"}, {413, "code", "PGRST413"}},
        {"/rest/v1/rpc/my_session_status", {400, "code", "PGRST102"}, {413, "code", "PGRST413"}},
        {"/functions/v1/otp-send", {400, "error", "invalid_json"}, {413, "error", "payload_too_large"}},
        {sign, {400, "code", "InvalidRequest"}, {400, "code", "EntityTooLarge"}},
    };
    for (const Case& c : cases) {
        check(raw().Post(c.path, headers, "{\"unterminated", "application/json"), c.malformed, c.path);
        check(raw().Post(c.path, headers, "{\"x\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}",
                         "application/json"),
              c.oversized, c.path + " (oversized)");
    }
}

TEST_F(BadInputTest, UnknownNamesAndOperators) {
    struct Case {
        std::string path;
        Expect expect;
    };
    const Case cases[] = {
        {"/rest/v1/users", {404, "code", "PGRST205"}},
        {"/rest/v1/feedback_reports", {404, "code", "PGRST205"}},
        {"/rest/v1/candidate_usps?select=password_hash", {400, "code", "42703"}},
        {"/rest/v1/candidate_usps?nonsense=eq.1", {400, "code", "42703"}},
        {"/rest/v1/candidate_usps?order=nonsense.desc", {400, "code", "42703"}},
        {"/rest/v1/candidate_usps?status=like.a*", {400, "code", "PGRST100"}},
        {"/rest/v1/candidate_usps?status=eq", {400, "code", "PGRST100"}},
        {"/rest/v1/candidate_usps?select=id,statement(", {400, "code", "PGRST100"}},
        {"/rest/v1/candidate_usps?limit=-1", {400, "code", "PGRST100"}},
        {"/rest/v1/candidate_usps?priority=eq.high", {400, "code", "22P02"}},
        {"/rest/v1/candidate_usps?select=id,profiles(id)", {400, "code", "PGRST200"}},
        {"/rest/v1/candidate_usps?profiles.id=eq.x", {400, "code", "PGRST108"}},
        {"/rest/v1/candidate_usps?select=id,%22;drop%20table%20users;--%22", {400, "code", "42703"}},
    };
    for (const Case& c : cases) {
        const Reply reply = api.get(c.path, user.accessToken);
        EXPECT_EQ(reply.status, c.expect.status) << c.path << " " << reply.raw;
        ASSERT_TRUE(reply.body.is_object()) << c.path;
        EXPECT_EQ(reply.body.value(c.expect.key, ""), c.expect.value) << c.path;
        EXPECT_TRUE(reply.body.contains("message") && reply.body.contains("details") &&
                    reply.body.contains("hint"));
    }
    const Reply fn = api.fn("no-such-function", json::object(), user.accessToken);
    EXPECT_EQ(fn.status, 404);
    const Reply rpc = api.rpc("no_such_procedure", json::object(), user.accessToken);
    EXPECT_EQ(rpc.status, 404);
    EXPECT_EQ(rpc.body["code"], "PGRST202");
}

TEST_F(BadInputTest, WrongTypesAreRefusedWithoutWriting) {
    struct Case {
        json body;
        std::string code;
    };
    const Case cases[] = {
        {{{"statement", 5}, {"domain", "clinical"}, {"source", "cv"}, {"status", "accepted"}}, "22P02"},
        {{{"statement", "x"},
          {"domain", "clinical"},
          {"source", "cv"},
          {"status", "accepted"},
          {"priority", 1}},
         "42501"},
        {{{"statement", "x"}, {"domain", "clinical"}, {"source", "cv"}, {"status", "accepted"}, {"nope", 1}},
         "PGRST204"},
        {{{"statement", "x"}}, "23502"},
        {json::array(), "PGRST102"},
        {"text", "PGRST102"},
    };
    for (const Case& c : cases) {
        const Reply reply = api.post("/rest/v1/candidate_usps", c.body, user.accessToken);
        EXPECT_GE(reply.status, 400) << c.body.dump();
        EXPECT_LT(reply.status, 500) << c.body.dump();
        EXPECT_EQ(reply.body.value("code", ""), c.code) << c.body.dump() << " " << reply.raw;
    }
    EXPECT_EQ(api.get("/rest/v1/candidate_usps", user.accessToken).body, json::array());
}

TEST_F(BadInputTest, ForgedExpiredAndRevokedTokens) {
    std::string forged = user.accessToken;
    const auto dot = forged.find('.');
    forged[dot + 5] = forged[dot + 5] == 'A' ? 'B' : 'A';
    const TestUser revoked = api.signIn(user.email, user.password);
    ASSERT_EQ(api.post("/auth/v1/logout?scope=local", json(), revoked.accessToken).status, 204);
    struct Case {
        std::string token;
        std::string restCode;
    };
    const Case cases[] = {{forged, "PGRST301"}, {"garbage", "PGRST301"}, {revoked.accessToken, "PGRST301"}};
    for (const Case& c : cases) {
        const Reply rest = api.get("/rest/v1/candidate_usps", c.token);
        EXPECT_EQ(rest.status, 401) << c.token;
        EXPECT_EQ(rest.body["code"], c.restCode);
        const Reply fn = api.fn("otp-send", {{"purpose", "sign_in"}, {"channel", "email"}}, c.token);
        EXPECT_EQ(fn.status, 401);
        const Reply storage = api.postRaw("/storage/v1/object/cv-documents/" + user.id + "/a.pdf", "x",
                                          "application/pdf", c.token);
        EXPECT_EQ(storage.status, 400);
        EXPECT_EQ(storage.body["statusCode"], "403");
    }
    api.advanceClock(3601);
    const Reply expired = api.get("/rest/v1/candidate_usps", user.accessToken);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["code"], "PGRST303");
}

TEST_F(BadInputTest, TheServerStillAnswersAfterAllOfIt) {
    EXPECT_EQ(api.get("/rest/v1/specialties").status, 200);
}
