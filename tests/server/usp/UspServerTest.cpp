#include "support/Api.h"
#include "support/SharedServerTest.h"
#include "usp/UspWriter.h"

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;

namespace {
class UspServerTest : public SharedServerTest<UspServerTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    Api api{server()};
    TestUser doctor = api.signUp();

    void confirm(const json& sections) {
        const Reply r = api.rpc("confirm_profile", {{"p_sections", sections}}, doctor.accessToken);
        ASSERT_EQ(r.status, 200) << r.raw;
    }
    static json item(const std::string& id, const std::string& text, bool verified = true) {
        return {{"id", id}, {"text", text}, {"verified", verified}};
    }
    json usps(const TestUser* user = nullptr) {
        const Reply r =
            api.get("/rest/v1/candidate_usps?select=id,domain,statement,evidence,source,status,priority"
                    "&order=created_at.asc",
                    (user ? *user : doctor).accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    Reply generate() { return api.fn("usp-generate", json::object(), doctor.accessToken); }
    std::string addOwn(const std::string& statement, const TestUser* user = nullptr) {
        const TestUser& u = user ? *user : doctor;
        const Reply r =
            api.post("/rest/v1/candidate_usps",
                     {{"user_id", u.id},
                      {"statement", statement},
                      {"domain", "leadership"},
                      {"source", "candidate_confirmed"},
                      {"status", "accepted"}},
                     u.accessToken,
                     {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }
    Reply rank(const json& ids) {
        return api.rpc("set_usp_priorities", {{"p_ids", ids}}, doctor.accessToken);
    }
    std::vector<std::string> ranking() {
        std::vector<std::pair<int, std::string>> ranked;
        for (const json& u : usps())
            if (!u["priority"].is_null())
                ranked.push_back({u["priority"].get<int>(), u["id"].get<std::string>()});
        std::sort(ranked.begin(), ranked.end());
        std::vector<std::string> out;
        for (const auto& r : ranked)
            out.push_back(r.second);
        return out;
    }

    const json kSections{
        {"qualifications", {item("q1", "MRCP (UK), Royal College of Physicians, 2016")}},
        {"audit_qi",
         {item("a1", "Led a regional audit of sepsis antibiotic timing; time to antibiotics fell from 94 to "
                     "51 minutes"),
          item("a2", "Reviewed 40 Datix incidents as part of the theatre safety group")}},
        {"teaching", {item("t1", "Educational supervisor for two foundation doctors")}},
        {"publications",
         {item("p1",
               "Okafor A, Reid J. Early laparoscopy in right iliac fossa pain: a cohort study. Ann R Coll "
               "Surg Engl 2022;104:211-216.")}},
        {"awards", {item("w1", "Winner of the Severn Trainee Quality Improvement Award, 2022")}},
        {"service_development",
         {item("s1", "Set up a nurse-led preoperative anaemia clinic that reduced cancellations by a third"),
          item("s2", "Unconfirmed: ran a secret side project", false)}},
        {"skills", {item("k1", "Fluent Polish and English")}}};
};

void expectRule(const Reply& reply, const std::string& rule) {
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body.value("message", ""), rule) << reply.raw;
}
} // namespace

TEST_F(UspServerTest, WithoutConfirmedItemsThereIsNothingToSuggestFrom) {
    const Reply none = generate();
    EXPECT_EQ(none.status, 409) << none.raw;
    EXPECT_EQ(none.body["error"], "profile_not_confirmed");
    confirm({{"teaching", {item("t1", "Weekly bedside teaching for students", false)}}});
    EXPECT_EQ(generate().body["error"], "profile_not_confirmed") << "an unconfirmed item is not enough";
    EXPECT_TRUE(usps().empty());
}

TEST_F(UspServerTest, SuggestionsAreFirstPersonStatementsRestingOnConfirmedItems) {
    confirm(kSections);
    const Reply r = generate();
    ASSERT_EQ(r.status, 200) << r.raw;
    const json rows = usps();
    ASSERT_EQ(r.body["suggested"], rows.size());
    ASSERT_GE(rows.size(), 7u);
    std::set<std::string> evidence, domains;
    for (const json& u : rows) {
        EXPECT_EQ(u["status"], "suggested");
        EXPECT_EQ(u["source"], "cv");
        EXPECT_TRUE(u["priority"].is_null());
        const std::string s = u["statement"];
        EXPECT_TRUE(s.rfind("I ", 0) == 0 || s.rfind("My ", 0) == 0) << s;
        EXPECT_LE(s.size(), 300u);
        evidence.insert(u["evidence"].get<std::string>());
        domains.insert(u["domain"].get<std::string>());
        EXPECT_NE(std::find(usp::kDomains.begin(), usp::kDomains.end(), u["domain"]), usp::kDomains.end());
    }
    EXPECT_FALSE(evidence.count("Unconfirmed: ran a secret side project"));
    EXPECT_TRUE(evidence.count("MRCP (UK), Royal College of Physicians, 2016"));
    EXPECT_TRUE(domains.count("governance")) << "the Datix review is governance, not audit";
    EXPECT_TRUE(domains.count("communication"));
    EXPECT_TRUE(domains.count("professional_achievements"));
}

TEST_F(UspServerTest, NoSuggestionRepeatsAUspTheCandidateHasOrDismissed) {
    confirm(kSections);
    ASSERT_EQ(generate().status, 200);
    json rows = usps();
    // Dismiss one, accept one, delete one: none of them comes back.
    ASSERT_GE(rows.size(), 3u);
    api.patch("/rest/v1/candidate_usps?id=eq." + rows[0]["id"].get<std::string>(), {{"status", "rejected"}},
              doctor.accessToken);
    api.patch("/rest/v1/candidate_usps?id=eq." + rows[1]["id"].get<std::string>(), {{"status", "accepted"}},
              doctor.accessToken);
    const Reply again = generate();
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["suggested"], 0);
    EXPECT_EQ(usps().size(), rows.size());
    // A USP in the candidate's own words about the same item counts as having it.
    const TestUser second = api.signUp();
    const Reply confirmed = api.rpc("confirm_profile", {{"p_sections", kSections}}, second.accessToken);
    ASSERT_EQ(confirmed.status, 200);
    addOwn("I hold the MRCP (UK) from the Royal College of Physicians, 2016", &second);
    ASSERT_EQ(api.fn("usp-generate", json::object(), second.accessToken).status, 200);
    std::size_t mrcp = 0;
    for (const json& u : usps(&second))
        mrcp += u["statement"].get<std::string>().find("MRCP") != std::string::npos;
    EXPECT_EQ(mrcp, 1u);
}

TEST_F(UspServerTest, TheTopFiveIsExactlyTheListGivenInItsOrder) {
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(addOwn("I led change number " + std::to_string(i) + " in my department."));
    ASSERT_EQ(rank({ids[2], ids[0], ids[4]}).status, 204);
    EXPECT_EQ(ranking(), (std::vector<std::string>{ids[2], ids[0], ids[4]}));
    ASSERT_EQ(rank({ids[1], ids[2]}).status, 204);
    EXPECT_EQ(ranking(), (std::vector<std::string>{ids[1], ids[2]})) << "a USP left out loses its place";
    ASSERT_EQ(rank(json::array()).status, 204);
    EXPECT_TRUE(ranking().empty());
}

TEST_F(UspServerTest, RefusedRankingsChangeNothing) {
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(addOwn("I taught cohort number " + std::to_string(i) + " of students."));
    const TestUser other = api.signUp();
    const std::string othersId = addOwn("I chaired the regional trainee committee.", &other);
    confirm(kSections);
    ASSERT_EQ(generate().status, 200);
    std::string suggestedId, rejectedId;
    for (const json& u : usps())
        if (u["status"] == "suggested")
            (suggestedId.empty() ? suggestedId : rejectedId) = u["id"].get<std::string>();
    api.patch("/rest/v1/candidate_usps?id=eq." + rejectedId, {{"status", "rejected"}}, doctor.accessToken);
    ASSERT_EQ(rank({ids[0], ids[1]}).status, 204);

    struct Case {
        const char* what;
        json ids;
        std::string rule; // empty: 22023
    };
    const std::vector<Case> cases{
        {"six ids", json(ids), "too_many_priorities"},
        {"an id twice", {ids[3], ids[3]}, "duplicate_usp"},
        {"another candidate's USP", {ids[3], othersId}, "usp_not_found"},
        {"an unknown id", {"00000000-0000-4000-8000-000000000000"}, "usp_not_found"},
        {"a suggestion not yet accepted", {suggestedId}, "usp_not_accepted"},
        {"a dismissed USP", {rejectedId}, "usp_not_accepted"},
        {"not a list", "abc", ""},
        {"a number in the list", {ids[3], 7}, ""},
    };
    for (const Case& c : cases) {
        const Reply r = rank(c.ids);
        if (c.rule.empty()) {
            EXPECT_EQ(r.status, 400) << c.what;
            EXPECT_EQ(r.body.value("code", ""), "22023") << c.what;
        } else {
            expectRule(r, c.rule);
        }
        EXPECT_EQ(ranking(), (std::vector<std::string>{ids[0], ids[1]})) << c.what;
    }
    // The other candidate's ranking is theirs alone.
    EXPECT_EQ(usps(&other)[0]["priority"], nullptr);
}

TEST_F(UspServerTest, AUspThatStopsBeingAcceptedLeavesTheTopFive) {
    const std::string a = addOwn("I redesigned the discharge pathway for frail patients.");
    const std::string b = addOwn("I run the departmental simulation programme.");
    ASSERT_EQ(rank({a, b}).status, 204);
    api.patch("/rest/v1/candidate_usps?id=eq." + a, {{"status", "rejected"}}, doctor.accessToken);
    EXPECT_EQ(ranking(), (std::vector<std::string>{b}));
}

TEST_F(UspServerTest, TheDataApiKeepsUspsToTheirOwnerAndTheirLimits) {
    const std::string mine = addOwn("I redesigned the discharge pathway for frail patients.");
    const TestUser other = api.signUp();
    EXPECT_TRUE(usps(&other).empty());
    api.patch("/rest/v1/candidate_usps?id=eq." + mine, {{"statement", "I stole this USP from someone."}},
              other.accessToken);
    api.del("/rest/v1/candidate_usps?id=eq." + mine, other.accessToken);
    ASSERT_EQ(usps().size(), 1u);
    EXPECT_EQ(usps()[0]["statement"], "I redesigned the discharge pathway for frail patients.");

    const Reply priority =
        api.patch("/rest/v1/candidate_usps?id=eq." + mine, {{"priority", 1}}, doctor.accessToken);
    EXPECT_GE(priority.status, 400) << "the ranking changes only through set_usp_priorities";
    for (const std::string& statement : {std::string("   "), std::string(301, 'x')}) {
        const Reply r = api.post("/rest/v1/candidate_usps",
                                 {{"user_id", doctor.id},
                                  {"statement", statement},
                                  {"domain", "leadership"},
                                  {"source", "candidate_confirmed"},
                                  {"status", "accepted"}},
                                 doctor.accessToken);
        EXPECT_EQ(r.status, 400) << statement.size() << " characters: " << r.raw;
    }
    EXPECT_EQ(usps().size(), 1u);
}
