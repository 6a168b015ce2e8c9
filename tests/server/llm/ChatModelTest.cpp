/*
 * Tests the server against a FakeModelService that speaks the chat completions shape. Each test
 * scripts the fake's replies in the order the server calls it, drives one endpoint (a practice
 * turn, USP generation or job analysis), then checks the reply, the requests the fake recorded
 * and, at times, the stored rows. A practice turn makes two model calls in this order: the
 * follow-up choice, then the assessment, unless a follow-up is chosen. The task the server sends
 * is JSON text inside the user message, so tests parse twice to read it. ChatModelFaultTest reuses
 * the fixture with a table of unusable or failing replies.
 */
#include "ModelServerTest.h"

using nlohmann::json;

// The OpenAI-compatible chat API (local servers), its address given with "/v1" as local servers
// document it, the key from the environment.
namespace {
// The key reaches the server only through the environment variable that serverEnv sets; the first
// test checks it comes back as a bearer token and never as x-api-key.
const char* const kKey = "test-chat-key-5e1f";

class ChatModelTest : public ModelServerTest<ChatModelTest> {
  public:
    static FakeModelService::Api modelApi() { return FakeModelService::Api::Chat; }
    static std::vector<std::string> serverArgs(const std::string& url) {
        // The fake's URL is given with "/v1" appended, so requests must land on
        // /v1/chat/completions, as the shape test asserts.
        return {"--llm-url", url + "/v1", "--llm-model",   "test-model",
                "--llm-api", "chat",      "--llm-timeout", "20"};
    }
    static std::vector<std::pair<std::string, std::string>> serverEnv() {
        return {{"PANELWISE_LLM_KEY", kKey}};
    }

  protected:
    // Each fixture instance signs up its own candidate, whose token every call below carries.
    TestUser user = candidate();

    // Starts single practice of ST3-COM-03 and sends `answer`; the reply of the turn.
    Reply answerOnce(const std::string& answer = kQuietAnswer) {
        // Practice starts under a fixed installation id; when the reply lacks
        // interview_question_id, the helper sends an empty id and lets the turn's status show the
        // failure.
        const Reply started = api.rpc("start_practice",
                                      {{"p_installation_id", "00000000-0000-4000-8000-000000000001"},
                                       {"p_question", questionIdOf(kQuestionCode)}},
                                      user.accessToken);
        EXPECT_EQ(started.status, 200) << started.raw;
        // One practice-turn consumes the scripted replies in order: the first answers the
        // follow-up choice, the second, if reached, the assessment.
        return api.fn("practice-turn",
                      {{"interview_question_id", started.body.value("interview_question_id", "")},
                       {"answer_text", answer},
                       {"client_ref", "ref-1"}},
                      user.accessToken);
    }

    // says sends a JSON value as the model's text with status 200, which the fake wraps in the
    // chat envelope; noFollowUp answers the first call with a null followup so the turn goes on to
    // assessment.
    static FakeModelService::Reply says(const json& text) { return {200, text.dump()}; }
    static FakeModelService::Reply noFollowUp() { return says({{"followup", nullptr}}); }
};

} // namespace

TEST_F(ChatModelTest, AssessmentOfTheModelIsUsedAsGivenAndTheRequestHasTheChatShape) {
    // Two replies, taken in order: no follow-up, then the assessment the server should pass
    // through unchanged.
    fake().script({noFollowUp(), says(goodAssessment())});
    const Reply feedback = answerOnce();
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    ASSERT_EQ(feedback.body["stage"], "feedback") << feedback.raw;
    const json& a = feedback.body["assessment"];
    EXPECT_EQ(a["method"], "language_model");
    // 3.8 and the lists below must be exactly goodAssessment's values, showing that the model's
    // assessment was not rewritten.
    EXPECT_DOUBLE_EQ(a["score"].get<double>(), 3.8);
    EXPECT_EQ(a["scale_max"], 5);
    EXPECT_EQ(a["strengths"], goodAssessment()["strengths"]);
    EXPECT_EQ(a["weaknesses"], goodAssessment()["weaknesses"]);
    EXPECT_EQ(a["missing_elements"], goodAssessment()["missing_elements"]);
    EXPECT_EQ(a["improved_answer"], goodAssessment()["improved_answer"]);
    // The framework's parts, as the rules found them.
    EXPECT_EQ(a["memory_aid"]["word"], "STAR");

    // Both requests share one shape: the key as a bearer token, no x-api-key header, JSON content,
    // the configured model, temperature 0, and exactly a system then a user message.
    const auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.path, "/v1/chat/completions");
        EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kKey);
        EXPECT_EQ(r.header("x-api-key"), "");
        EXPECT_NE(r.header("Content-Type").find("application/json"), std::string::npos);
        const json body = json::parse(r.body);
        EXPECT_EQ(body["model"], "test-model");
        EXPECT_EQ(body["temperature"], 0);
        ASSERT_EQ(body["messages"].size(), 2u);
        EXPECT_EQ(body["messages"][0]["role"], "system");
        EXPECT_EQ(body["messages"][1]["role"], "user");
    }
    // The first request is the follow-up task: it carries the answer and the question's two
    // follow-up options.
    const json followUpTask =
        json::parse(json::parse(requests[0].body)["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(followUpTask["answer"], kQuietAnswer);
    EXPECT_EQ(followUpTask["followups"].size(), 2u);
    // The assessment task: the question, the answer and the expected elements, nothing else.
    const json task = json::parse(json::parse(requests[1].body)["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(task["answer"], kQuietAnswer);
    EXPECT_NE(task["question"].get<std::string>().find("adapt the way you communicated"), std::string::npos);
    ASSERT_EQ(task["expected_elements"].size(), 5u);
    EXPECT_EQ(task["expected_elements"][2], "Uses professional interpreters rather than family");
    EXPECT_EQ(task["framework"], "STAR");
    // nlohmann::json keeps object keys sorted by default, so the expected list is alphabetical;
    // any extra field in the task fails the comparison.
    std::vector<std::string> keys;
    for (const auto& [key, value] : task.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"answer", "expected_elements", "format", "framework", "question"}));
    // What was stored is what was sent.
    EXPECT_EQ(firstSqlValue((server().dataDir() / "panelwise.db").string(),
                            "SELECT method FROM interview_assessments ORDER BY created_at DESC LIMIT 1"),
              "language_model");
}

TEST_F(ChatModelTest, FollowUpChosenByTheModelIsAskedWhereTheRulesWouldAskNone) {
    // A single reply chooses follow-up 1, so the turn stops at the follow-up stage and no
    // assessment request is made, hence one recorded request.
    fake().script({says({{"followup", 1}})});
    const Reply reply = answerOnce();
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.body["stage"], "followup") << reply.raw;
    EXPECT_EQ(reply.body["question_text"], "What does the Equality Act require of the hospital here?");
    EXPECT_EQ(fake().requests().size(), 1u);
}

// Every way a model's reply can fail: the rules answer instead, and say so.
struct Fault {
    // Also the test-name suffix, through the name generator given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Replies that answer the assessment call and its retries; the follow-up reply is put before
    // them by the test.
    std::vector<FakeModelService::Reply> assessmentReplies;
    std::size_t requests; // in all, the follow-up's included
    // The assessment method the reply must report in the end.
    const char* method;
};

class ChatModelFaultTest : public ChatModelTest, public ::testing::WithParamInterface<Fault> {};

// Takes base by value and returns it with one key replaced, so each fault changes a single field
// of a good assessment.
json with(json base, const char* key, json value) {
    base[key] = std::move(value);
    return base;
}

// raw is true, so these error bodies go out as they are, without the chat envelope.
const FakeModelService::Reply k429{429, R"({"error":{"type":"rate_limit_error"}})", false, true};
const FakeModelService::Reply k500{500, R"({"error":"boom"})", false, true};

// The request count includes the follow-up call. A reply that cannot be used, or a 400, gives 2; a
// 429 or 500 on every try gives 4, the assessment tried three times; one transient error then a
// good reply gives 3 and keeps the model's answer. Content faults cover a score outside the scale
// of 5, a missing element the question never expected, a phone number in feedback and an envelope
// without choices.
INSTANTIATE_TEST_SUITE_P(
    Replies, ChatModelFaultTest,
    ::testing::Values(
        Fault{"MalformedJson",
              {{200, "Here is my assessment: {\"score\": 4, \"strengths\": ["}},
              2,
              "rule_based"},
        Fault{"NotAnObject", {{200, "[1, 2, 3]"}}, 2, "rule_based"},
        Fault{"ShapeBroken", {{200, with(goodAssessment(), "strengths", "Good").dump()}}, 2, "rule_based"},
        Fault{"ScoreAsText", {{200, with(goodAssessment(), "score", "four").dump()}}, 2, "rule_based"},
        Fault{"ScoreOutOfRange", {{200, with(goodAssessment(), "score", 7.5).dump()}}, 2, "rule_based"},
        Fault{"NegativeScore", {{200, with(goodAssessment(), "score", -1).dump()}}, 2, "rule_based"},
        Fault{"MissingElementNotExpected",
              {{200, with(goodAssessment(), "missing_elements", json{"Mentions the weather"}).dump()}},
              2,
              "rule_based"},
        Fault{"PhoneNumberInFeedback",
              {{200, with(goodAssessment(), "strengths", json{"Call the ward on 07700 900123."}).dump()}},
              2,
              "rule_based"},
        Fault{"EnvelopeWithoutChoices", {{200, R"({"id":"x"})", false, true}}, 2, "rule_based"},
        Fault{"TooManyRequestsEveryTime", {k429, k429, k429}, 4, "rule_based"},
        Fault{"ServerErrorEveryTime", {k500, k500, k500}, 4, "rule_based"},
        Fault{"BadRequestIsNotRetried", {{400, R"({"error":"bad"})", false, true}}, 2, "rule_based"},
        Fault{"TooManyRequestsThenAnAnswer", {k429, {200, goodAssessment().dump()}}, 3, "language_model"},
        Fault{"ServerErrorThenAnAnswer", {k500, {200, goodAssessment().dump()}}, 3, "language_model"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST_P(ChatModelFaultTest, TheRulesAnswerWhenTheReplyCannotBeUsed) {
    // noFollowUp comes first so the fault's replies answer the assessment call and any retries.
    std::vector<FakeModelService::Reply> replies{noFollowUp()};
    replies.insert(replies.end(), GetParam().assessmentReplies.begin(), GetParam().assessmentReplies.end());
    // Counters are compared as differences from this snapshot, not as absolute values.
    const json before = stats();
    fake().script(replies);
    const Reply feedback = answerOnce();
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    ASSERT_EQ(feedback.body["stage"], "feedback") << feedback.raw;
    const json& a = feedback.body["assessment"];
    EXPECT_EQ(a["method"], GetParam().method);
    EXPECT_TRUE(a["score"].is_number());
    EXPECT_EQ(fake().requests().size(), GetParam().requests);
    // Only fallbacks check the counters: two calls (follow-up and assessment), one failure, one
    // fallback, one used reply (the follow-up's), and retries equal to requests minus 2; for
    // TooManyRequestsEveryTime, 4 − 2 = 2.
    if (std::string(GetParam().method) == "rule_based") {
        // The rules' own assessment: their missing elements, never the model's.
        EXPECT_EQ(std::find(a["missing_elements"].begin(), a["missing_elements"].end(),
                            json("Mentions the weather")),
                  a["missing_elements"].end());
        const json after = stats();
        EXPECT_EQ(after["calls"].get<int>() - before["calls"].get<int>(), 2);
        EXPECT_EQ(after["failures"].get<int>() - before["failures"].get<int>(), 1);
        EXPECT_EQ(after["fallbacks"].get<int>() - before["fallbacks"].get<int>(), 1);
        EXPECT_EQ(after["used"].get<int>() - before["used"].get<int>(), 1);
        EXPECT_EQ(after["retries"].get<int>() - before["retries"].get<int>(),
                  static_cast<int>(GetParam().requests) - 2);
    }
}

TEST_F(ChatModelTest, FollowUpIndexOutsideTheOptionsFallsBackToTheTriggers) {
    // Index 5 is outside the options, so the server asks for the assessment too and both scripted
    // replies are used.
    fake().script({says({{"followup", 5}}), says(goodAssessment())});
    const Reply reply = answerOnce();
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // The triggers choose nothing for this answer, so the question ends with its feedback.
    EXPECT_EQ(reply.body["stage"], "feedback") << reply.raw;
    EXPECT_EQ(fake().requests().size(), 2u);
}

TEST_F(ChatModelTest, UsageIsCountedWithoutContent) {
    // Two replies at 100 prompt and 20 completion tokens give 200 in and 40 out; a token counter
    // still null before any usage counts as 0.
    const json before = stats();
    fake().script({noFollowUp(), says(goodAssessment())});
    ASSERT_EQ(answerOnce().status, 200);
    const json after = stats();
    EXPECT_EQ(after["calls"].get<int>() - before["calls"].get<int>(), 2);
    EXPECT_EQ(after["used"].get<int>() - before["used"].get<int>(), 2);
    EXPECT_EQ(after["failures"].get<int>() - before["failures"].get<int>(), 0);
    // The fake reports 100 tokens in and 20 out per reply.
    EXPECT_EQ(after["input_tokens"].get<int>() -
                  (before["input_tokens"].is_null() ? 0 : before["input_tokens"].get<int>()),
              200);
    EXPECT_EQ(after["output_tokens"].get<int>() -
                  (before["output_tokens"].is_null() ? 0 : before["output_tokens"].get<int>()),
              40);
    EXPECT_GE(after["max_ms"].get<int>(), 0);
    // The stats page must not contain the answer text itself, only counts.
    EXPECT_EQ(api.get("/_dev/stats").raw.find(kQuietAnswer), std::string::npos);
}

TEST_F(ChatModelTest, UspsOfTheModelAreStoredAndAnInventedAreaFallsBackToTheRules) {
    const std::string audit =
        "Led a regional audit of sepsis antibiotic timing; compliance rose from 54% to 88%";
    const std::string teaching = "Weekly bedside teaching for final-year medical students, 2021-2023";
    // Two verified items in two sections give the USP task exactly two items.
    const Reply confirmed =
        api.rpc("confirm_profile",
                {{"p_sections",
                  {{"audit_qi", {{{"id", "a1"}, {"text", audit}, {"verified", true}}}},
                   {"teaching", {{{"id", "t1"}, {"text", teaching}, {"verified", true}}}}}}},
                user.accessToken);
    ASSERT_EQ(confirmed.status, 200) << confirmed.raw;

    // The domain "wizardry" is not among the task's domains, so the whole reply is refused and the
    // rules write the suggestions.
    fake().script(
        {says({{"usps", {{{"domain", "wizardry"}, {"statement", "I cast spells."}, {"item", 0}}}}})});
    const Reply ruled = api.fn("usp-generate", json::object(), user.accessToken);
    ASSERT_EQ(ruled.status, 200) << ruled.raw;
    EXPECT_EQ(ruled.body["method"], "rule_based");
    const json task =
        json::parse(json::parse(fake().requests().at(0).body)["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(task["items"].size(), 2u);
    EXPECT_EQ(task["domains"].size(), 12u);
    // The audit's index is found by its text, so the second script cites the item the server
    // actually numbered.
    int auditItem = -1;
    for (const json& item : task["items"])
        if (item["text"] == audit)
            auditItem = item["index"];
    ASSERT_GE(auditItem, 0) << task.dump();

    // The rules' suggestions now exist; the model's rest on the same items but are worded anew,
    // so the ones that repeat them are dropped. Dismiss them first so the model's are new.
    const std::string database = (server().dataDir() / "panelwise.db").string();
    // Deletes the rules' suggestions straight in the database; user.id goes into the SQL text as
    // it is.
    execSql(database, "DELETE FROM candidate_usps WHERE user_id = '" + user.id + "'");
    const std::string statement = "I led a regional sepsis audit that lifted antibiotic compliance to 88%.";
    // The model's statement cites the audit item, so the stored evidence must be that item's text.
    fake().script(
        {says({{"usps", {{{"domain", "audit_qi"}, {"statement", statement}, {"item", auditItem}}}}})});
    const Reply written = api.fn("usp-generate", json::object(), user.accessToken);
    ASSERT_EQ(written.status, 200) << written.raw;
    EXPECT_EQ(written.body["method"], "language_model");
    EXPECT_EQ(written.body["suggested"], 1);
    EXPECT_EQ(
        firstSqlValue(database, "SELECT statement FROM candidate_usps WHERE user_id = '" + user.id + "'"),
        statement);
    EXPECT_EQ(
        firstSqlValue(database, "SELECT evidence FROM candidate_usps WHERE user_id = '" + user.id + "'"),
        audit);
}

// The model judges each criterion; its judgement must quote a confirmed item, and its questions
// carry one of the three tags.
std::string judgeAll(const std::string& status, const char* tag, const std::string& userMessage) {
    // Every criterion gets the same status; met ones cite item 0, not_met ones cite null, and one
    // question carries the given tag.
    const json task = json::parse(userMessage);
    json criteria = json::array();
    for (const json& c : task["criteria"])
        criteria.push_back(
            {{"index", c["index"]}, {"status", status}, {"item", status == "not_met" ? json() : json(0)}});
    return json{
        {"criteria", criteria},
        {"questions", {{{"tag", tag}, {"text", "How would you run the sepsis audit programme here?"}}}}}
        .dump();
}

TEST_F(ChatModelTest, JobAnalysisOfTheModelIsStoredAndAnUnknownTagFallsBackToTheRules) {
    const std::string audit = "Led a regional audit of sepsis antibiotic timing";
    ASSERT_EQ(api.rpc("confirm_profile",
                      {{"p_sections", {{"audit_qi", {{{"id", "a1"}, {"text", audit}, {"verified", true}}}}}}},
                      user.accessToken)
                  .status,
              200);
    // The Prefer and Accept headers ask for the created row back as a single object, so the body
    // holds its id.
    const Reply created =
        api.post("/rest/v1/candidate_job_applications",
                 {{"user_id", user.id},
                  {"job_title", "Consultant in Acute Medicine"},
                  {"employer", "Northshire Hospitals NHS Trust"},
                  {"pathway_code", "substantive_consultant"},
                  {"specialty_code", nullptr}},
                 user.accessToken,
                 {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(created.status, 201) << created.raw;
    const std::string job = created.body["id"];
    // The pasted text lists two essential criteria and one desirable, the three criteria the task
    // must carry.
    const Reply pasted =
        api.rpc("set_job_document",
                {{"p_application", job},
                 {"p_kind", "person_specification"},
                 {"p_pasted_text", "Person Specification\nEssential\n- Experience of clinical audit\n"
                                   "- MRCP or equivalent\nDesirable\n- Teaching experience\n"}},
                user.accessToken);
    ASSERT_EQ(pasted.status, 200) << pasted.raw;

    // A Reply built from a function writes its text from the request's user message, so criterion
    // indices match what the server sent; "trivia" is not one of the three tags, so the rules
    // answer.
    fake().script(
        {FakeModelService::Reply([](const std::string& m) { return judgeAll("met", "trivia", m); })});
    const Reply ruled = api.fn("job-analyse", {{"application_id", job}}, user.accessToken);
    ASSERT_EQ(ruled.status, 200) << ruled.raw;
    EXPECT_EQ(ruled.body["method"], "rule_based");
    const json task =
        json::parse(json::parse(fake().requests().at(0).body)["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(task["criteria"].size(), 3u);
    EXPECT_EQ(task["profile_items"].size(), 1u);

    // With an accepted tag and every criterion met: 2 of 2 essential, 1 desirable and one
    // question.
    fake().script({FakeModelService::Reply(
        [](const std::string& m) { return judgeAll("met", "person_specification", m); })});
    const Reply written = api.fn("job-analyse", {{"application_id", job}}, user.accessToken);
    ASSERT_EQ(written.status, 200) << written.raw;
    EXPECT_EQ(written.body["method"], "language_model");
    EXPECT_EQ(written.body["essential_total"], 2);
    EXPECT_EQ(written.body["essential_met"], 2);
    EXPECT_EQ(written.body["desirable_met"], 1);
    EXPECT_EQ(written.body["questions"], 1);
    const std::string database = (server().dataDir() / "panelwise.db").string();
    const json analysis = json::parse(
        firstSqlValue(database, "SELECT analysis FROM candidate_job_applications WHERE id = '" + job + "'"));
    EXPECT_EQ(analysis["method"], "language_model");
    // Evidence is the text of item 0, the only confirmed profile item.
    EXPECT_EQ(analysis["strengths"][0]["evidence"], audit);
}
