#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <functional>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {
const httplib::Headers kReturnRows{{"Prefer", "return=representation"}};
const httplib::Headers kSingle{{"Accept", "application/vnd.pgrst.object+json"}};
const httplib::Headers kOneRowBack{{"Prefer", "return=representation"},
                                   {"Accept", "application/vnd.pgrst.object+json"}};

class RestTest : public SharedServerTest<RestTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }
    static void prepareServer() {
        execSql(database(), "INSERT INTO specialties (code, name, active, sort_order) VALUES "
                            "('cardio', 'Cardiology', 1, 2), ('gastro', 'Gastroenterology', 1, 1), "
                            "('old', 'Retired', 0, 3)");
    }

  protected:
    Api api{server()};
    TestUser alice = api.signUp();
    TestUser bob = api.signUp();

    json addUsp(const TestUser& user, const std::string& statement, const std::string& status = "accepted") {
        const Reply reply = api.post("/rest/v1/candidate_usps",
                                     {{"user_id", user.id},
                                      {"statement", statement},
                                      {"domain", "clinical"},
                                      {"source", "candidate_confirmed"},
                                      {"status", status}},
                                     user.accessToken, kReturnRows);
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.at(0);
    }

    std::string addJob(const TestUser& user, const std::string& title) {
        const Reply reply =
            api.post("/rest/v1/candidate_job_applications",
                     {{"user_id", user.id}, {"job_title", title}, {"employer", nullptr}}, user.accessToken,
                     {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.at("id");
    }

    static void addDocument(const std::string& userId, const std::string& applicationId,
                            const std::string& kind) {
        execSql(database(),
                "INSERT INTO candidate_job_documents (id, user_id, application_id, kind, created_at) "
                "VALUES (lower(hex(randomblob(16))), '" +
                    userId + "', '" + applicationId + "', '" + kind + "', '2026-12-01T00:00:00Z')");
    }
};

std::vector<std::string> statements(const json& rows) {
    std::vector<std::string> out;
    for (const json& r : rows)
        out.push_back(r.at("statement"));
    return out;
}
} // namespace

TEST_F(RestTest, InsertReadsBackTheRowWithServerFilledColumns) {
    const json row = addUsp(alice, "Led a quality improvement project");
    EXPECT_EQ(row["user_id"], alice.id);
    EXPECT_EQ(row["id"].get<std::string>().size(), 36u);
    EXPECT_TRUE(row["created_at"].is_string());
    EXPECT_TRUE(row["priority"].is_null());
}

TEST_F(RestTest, FiltersOrderAndLimit) {
    addUsp(alice, "alpha");
    addUsp(alice, "beta", "rejected");
    addUsp(alice, "gamma, with comma");
    addUsp(alice, "delta", "suggested");
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"select=statement&order=created_at.asc", {"alpha", "beta", "gamma, with comma", "delta"}},
        {"select=statement&status=neq.rejected&order=created_at.asc",
         {"alpha", "gamma, with comma", "delta"}},
        {"select=statement&status=eq.suggested", {"delta"}},
        {"select=statement&statement=in.(alpha,%22gamma,%20with%20comma%22)&order=statement.desc",
         {"gamma, with comma", "alpha"}},
        {"select=statement&priority=is.null&order=statement.asc&limit=2", {"alpha", "beta"}},
        {"select=statement&priority=not.null", {}},
    };
    for (const Case& c : cases) {
        const Reply reply = api.get("/rest/v1/candidate_usps?" + c.query, alice.accessToken);
        if (c.query.find("not.null") != std::string::npos) {
            EXPECT_EQ(reply.status, 400) << c.query;
            EXPECT_EQ(reply.body["code"], "PGRST100");
            continue;
        }
        ASSERT_EQ(reply.status, 200) << c.query << " " << reply.raw;
        EXPECT_EQ(statements(reply.body), c.expected) << c.query;
        for (const json& row : reply.body)
            EXPECT_EQ(row.size(), 1u) << "only the selected column comes back";
    }
}

TEST_F(RestTest, ReferenceTablesAreReadOnlyAndReadableWithTheKeyAlone) {
    const Reply read = api.get("/rest/v1/specialties?select=code,name&active=eq.true&order=sort_order.asc"
                               "&code=in.(cardio,gastro,old)");
    ASSERT_EQ(read.status, 200) << read.raw;
    EXPECT_EQ(read.body,
              json::parse(
                  R"([{"code":"gastro","name":"Gastroenterology"},{"code":"cardio","name":"Cardiology"}])"));
    const Reply anonWrite = api.post("/rest/v1/specialties", {{"code", "x"}, {"name", "X"}});
    EXPECT_EQ(anonWrite.status, 401);
    EXPECT_EQ(anonWrite.body["code"], "42501");
    const Reply userWrite =
        api.patch("/rest/v1/specialties?code=eq.cardio", {{"name", "Hearts"}}, alice.accessToken);
    EXPECT_EQ(userWrite.status, 403);
    EXPECT_EQ(userWrite.body["code"], "42501");
}

TEST_F(RestTest, SingleObjectNeedsExactlyOneRow) {
    addUsp(alice, "only one");
    const Reply one = api.get("/rest/v1/candidate_usps?select=statement", alice.accessToken, kSingle);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.body, json({{"statement", "only one"}}));
    const Reply none = api.get("/rest/v1/candidate_usps?select=statement", bob.accessToken, kSingle);
    EXPECT_EQ(none.status, 406);
    EXPECT_EQ(none.body, json::parse(R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,
                                         "message":"Cannot coerce the result to a single JSON object"})"));
}

// A single-object write that matches no row or several is refused, and the refusal undoes it:
// the client is never told of a failure that was kept.
TEST_F(RestTest, ARefusedSingleObjectWriteLeavesEveryRowAsItWas) {
    addUsp(alice, "first");
    addUsp(alice, "second");
    const json newRow = {{"statement", "third"},
                         {"domain", "clinical"},
                         {"source", "candidate_confirmed"},
                         {"status", "accepted"}};
    struct Case {
        std::string what;
        std::function<Reply()> request;
        int matched;
    };
    const std::string usps = "/rest/v1/candidate_usps";
    const Case cases[] = {
        {"PATCH of no row",
         [&] {
             return api.patch(usps + "?statement=eq.nobody", {{"statement", "changed"}}, alice.accessToken,
                              kOneRowBack);
         },
         0},
        {"PATCH of two rows",
         [&] {
             return api.patch(usps + "?select=statement", {{"statement", "changed"}}, alice.accessToken,
                              kOneRowBack);
         },
         2},
        {"DELETE of no row",
         [&] { return api.del(usps + "?statement=eq.nobody", alice.accessToken, {}, kOneRowBack); }, 0},
        {"DELETE of two rows", [&] { return api.del(usps, alice.accessToken, {}, kOneRowBack); }, 2},
        {"POST of two rows",
         [&] {
             return api.post(usps, json::array({newRow, newRow}), alice.accessToken, kOneRowBack);
         },
         2},
    };
    for (const Case& c : cases) {
        const Reply reply = c.request();
        EXPECT_EQ(reply.status, 406) << c.what << ": " << reply.raw;
        EXPECT_EQ(reply.body.value("code", ""), "PGRST116") << c.what;
        EXPECT_EQ(reply.body.value("details", ""),
                  "The result contains " + std::to_string(c.matched) + " rows")
            << c.what;
        const Reply after = api.get(usps + "?select=statement&order=created_at.asc", alice.accessToken);
        EXPECT_EQ(statements(after.body), (std::vector<std::string>{"first", "second"})) << c.what;
    }

    const Reply one =
        api.patch(usps + "?statement=eq.first", {{"statement", "changed"}}, alice.accessToken, kOneRowBack);
    EXPECT_EQ(one.status, 200) << one.raw;
    EXPECT_EQ(one.body.value("statement", ""), "changed");
    EXPECT_EQ(statements(api.get(usps + "?select=statement&order=created_at.asc", alice.accessToken).body),
              (std::vector<std::string>{"changed", "second"}));
}

TEST_F(RestTest, EmbedsOneToManyManyToOneAndInner) {
    const std::string withDescription = addJob(alice, "Registrar");
    const std::string withoutDocuments = addJob(alice, "Consultant");
    addDocument(alice.id, withDescription, "job_description");
    addDocument(alice.id, withDescription, "person_specification");

    const Reply many =
        api.get("/rest/v1/candidate_job_applications?select=job_title,candidate_job_documents(kind)"
                "&order=created_at.asc",
                alice.accessToken);
    ASSERT_EQ(many.status, 200) << many.raw;
    EXPECT_EQ(many.body, json::parse(R"([{"job_title":"Registrar","candidate_job_documents":
        [{"kind":"job_description"},{"kind":"person_specification"}]},
        {"job_title":"Consultant","candidate_job_documents":[]}])"));

    const Reply one =
        api.get("/rest/v1/candidate_job_documents?select=kind,candidate_job_applications(job_title)"
                "&kind=eq.job_description",
                alice.accessToken);
    ASSERT_EQ(one.status, 200) << one.raw;
    EXPECT_EQ(one.body,
              json::parse(
                  R"([{"kind":"job_description","candidate_job_applications":{"job_title":"Registrar"}}])"));

    const Reply inner =
        api.get("/rest/v1/candidate_job_applications?select=id,candidate_job_documents!inner(kind)"
                "&candidate_job_documents.kind=eq.person_specification",
                alice.accessToken);
    ASSERT_EQ(inner.status, 200) << inner.raw;
    ASSERT_EQ(inner.body.size(), 1u);
    EXPECT_EQ(inner.body[0]["id"], withDescription);
    EXPECT_EQ(inner.body[0]["candidate_job_documents"], json::parse(R"([{"kind":"person_specification"}])"));
    EXPECT_NE(withoutDocuments, withDescription);
}

TEST_F(RestTest, UpdateAndDeleteTouchOnlyMatchingRows) {
    const json keep = addUsp(alice, "keep");
    const json change = addUsp(alice, "change");
    const std::string path = "/rest/v1/candidate_usps?id=eq." + change["id"].get<std::string>();
    EXPECT_EQ(api.patch(path, {{"statement", "changed"}, {"status", "rejected"}}, alice.accessToken).status,
              204);
    const Reply changed = api.patch(path, {{"statement", "changed again"}}, alice.accessToken, kReturnRows);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body[0]["statement"], "changed again");
    EXPECT_EQ(api.patch("/rest/v1/candidate_usps?id=eq.no-such-row", {{"statement", "x"}}, alice.accessToken)
                  .status,
              204);
    EXPECT_EQ(api.del(path, alice.accessToken).status, 204);
    EXPECT_EQ(statements(api.get("/rest/v1/candidate_usps?select=statement", alice.accessToken).body),
              std::vector<std::string>{"keep"});
    EXPECT_NE(keep["id"], change["id"]);
}

TEST_F(RestTest, AUserNeverReachesAnotherUsersRows) {
    const json row = addUsp(alice, "private to alice");
    const std::string path = "/rest/v1/candidate_usps?id=eq." + row["id"].get<std::string>();
    EXPECT_EQ(api.get(path, bob.accessToken).body, json::array());
    EXPECT_EQ(api.get("/rest/v1/candidate_usps?user_id=eq." + alice.id, bob.accessToken).body, json::array());
    EXPECT_EQ(api.patch(path, {{"statement", "bob was here"}}, bob.accessToken, kReturnRows).body,
              json::array());
    EXPECT_EQ(api.del(path, bob.accessToken, {}, kReturnRows).body, json::array());
    EXPECT_EQ(api.get(path, alice.accessToken).body.at(0)["statement"], "private to alice");

    const Reply forged = api.post("/rest/v1/candidate_usps",
                                  {{"user_id", alice.id},
                                   {"statement", "planted"},
                                   {"domain", "clinical"},
                                   {"source", "candidate_confirmed"},
                                   {"status", "accepted"}},
                                  bob.accessToken);
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(forged.body["code"], "42501");

    const Reply profiles = api.get("/rest/v1/profiles?select=id", bob.accessToken);
    EXPECT_EQ(profiles.body, json::array({json{{"id", bob.id}}}));
}

TEST_F(RestTest, TheAnonymousRoleReachesNothingPrivate) {
    addUsp(alice, "secret");
    for (const std::string table : {"candidate_usps", "profiles", "candidate_job_applications",
                                    "candidate_cv_documents", "personalised_question_bank"}) {
        const Reply reply = api.get("/rest/v1/" + table);
        EXPECT_EQ(reply.status, 401) << table;
        EXPECT_EQ(reply.body["code"], "42501") << table;
    }
    EXPECT_EQ(api.del("/rest/v1/candidate_usps?user_id=eq." + alice.id).status, 401);
    EXPECT_EQ(api.get("/rest/v1/candidate_usps", alice.accessToken).body.size(), 1u);
}

TEST_F(RestTest, ProfilesKeepVoicePrefsButConsentsChangeOnlyThroughProcedures) {
    const json prefs = {{"mode", "type"},     {"accent", "uk"},      {"rate", 1.1},
                        {"read_aloud", true}, {"think_seconds", 15}, {"speech_locale", "en-GB"}};
    EXPECT_EQ(
        api.patch("/rest/v1/profiles?id=eq." + alice.id, {{"voice_prefs", prefs}}, alice.accessToken).status,
        204);
    const Reply read =
        api.get("/rest/v1/profiles?select=voice_prefs,consent_recording_version,consent_cloud_speech"
                "&id=eq." +
                    alice.id,
                alice.accessToken, kSingle);
    EXPECT_EQ(read.body, json({{"voice_prefs", prefs},
                               {"consent_recording_version", nullptr},
                               {"consent_cloud_speech", json::object()}}));
    const Reply forbidden = api.patch("/rest/v1/profiles?id=eq." + alice.id,
                                      {{"consent_recording_version", "voice-2026-11"}}, alice.accessToken);
    EXPECT_EQ(forbidden.status, 403);
    EXPECT_EQ(forbidden.body["code"], "42501");
}

TEST_F(RestTest, ArrayInsertIsAllOrNothing) {
    const json rows = json::array({{{"statement", "good"},
                                    {"domain", "clinical"},
                                    {"source", "candidate_confirmed"},
                                    {"status", "accepted"}},
                                   {{"statement", "bad"},
                                    {"domain", "clinical"},
                                    {"source", "candidate_confirmed"},
                                    {"status", "not-a-status"}}});
    const Reply reply = api.post("/rest/v1/candidate_usps", rows, alice.accessToken);
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body["code"], "23514");
    EXPECT_EQ(api.get("/rest/v1/candidate_usps", alice.accessToken).body, json::array());
}

// The server remembers tokens it has verified; a remembered token still ends with its session
// and at its expiry, on the very next request.
TEST_F(RestTest, AUsedTokenIsRefusedAsSoonAsItsSessionEndsOrItExpires) {
    struct Case {
        const char* what;
        std::function<void(const TestUser&)> end;
        const char* code;
    };
    const Case cases[] = {
        {"sign-out",
         [&](const TestUser& user) {
             EXPECT_EQ(api.post("/auth/v1/logout?scope=local", json(), user.accessToken).status, 204);
         },
         "PGRST301"},
        {"expiry", [&](const TestUser&) { api.advanceClock(3601); }, "PGRST303"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestUser user = api.signUp();
        addUsp(user, "Led the sepsis audit");
        ASSERT_EQ(api.get("/rest/v1/candidate_usps?select=statement", user.accessToken).status, 200);
        c.end(user);
        const Reply reply = api.get("/rest/v1/candidate_usps?select=statement", user.accessToken);
        EXPECT_EQ(reply.status, 401) << reply.raw;
        EXPECT_EQ(reply.body["code"], c.code) << reply.raw;
    }
}
