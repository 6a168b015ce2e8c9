/*
 * Tests the server against the fake in its Messages shape, with the key read from a file. It
 * covers a practice turn's request shape and log, CV extraction's section sorting, and personal
 * question writing, each checked through the reply, the fake's recorded requests and stored rows.
 * The key file is made once per process, readable by its owner only, and removed when the suite
 * tears down. Sorting replies are computed from each request by moveAuditTo, so the item indices
 * always match what the server sent.
 */
#include "CvFixtures.h"
#include "ModelServerTest.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using nlohmann::json;

// The hosted provider's Messages API, the key from a file only its owner can read.
namespace {
const char* const kKey = "test-messages-key-9c3a";

std::string keyFile() {
    // The static lambda runs once; the process id in the name keeps concurrent test processes from
    // sharing a file.
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("panelwise-llm-key-" + std::to_string(::getpid())))
                .string();
        std::ofstream(p) << kKey << "\n";
        ::chmod(p.c_str(), 0600);
        return p;
    }();
    return path;
}

class MessagesModelTest : public ModelServerTest<MessagesModelTest> {
  public:
    static FakeModelService::Api modelApi() { return FakeModelService::Api::Messages; }
    static std::vector<std::string> serverArgs(const std::string& url) {
        // No "/v1" is appended here, yet requests must arrive at /v1/messages, as the first test
        // checks.
        return {"--llm-url", url,        "--llm-model",    "test-model",
                "--llm-api", "messages", "--llm-key-file", keyFile()};
    }
    // Base teardown runs first, then the key file is removed.
    static void TearDownTestSuite() {
        ModelServerTest<MessagesModelTest>::TearDownTestSuite();
        std::filesystem::remove(keyFile());
    }

  protected:
    TestUser user = candidate();

    static FakeModelService::Reply says(const json& text) { return {200, text.dump()}; }

    // A CV whose head names and reaches the candidate; the rest are items of four sections, one
    // of them naming the candidate among its authors.
    std::string uploadCv() {
        identify("Okafor");
        identify("Amara");
        identify("07700 900123");
        identify("amara.okafor@example.com");
        // A head of two lines, then four headings, each followed by one item; the publication's
        // author list names the candidate.
        const std::string pdf = fixtures::simplePdf(
            {"Dr Amara Okafor MBChB MRCS", "amara.okafor@example.com  07700 900123", "Qualifications",
             "MBChB, University of Leeds, 2015", "Audit and quality improvement",
             "Led a regional audit of sepsis antibiotic timing, 2022", "Teaching",
             "Weekly bedside teaching for final-year medical students", "Publications",
             "Okafor A, Reid J. Antibiotic timing in sepsis. BMJ Open 2021"});
        const std::string path = user.id + "/cv.pdf";
        // x-upsert false: the path must be new.
        const Reply uploaded = api.postRaw("/storage/v1/object/cv-documents/" + path, pdf, "application/pdf",
                                           user.accessToken, {{"x-upsert", "false"}});
        EXPECT_EQ(uploaded.status, 200) << uploaded.raw;
        // Records the uploaded object as the current CV; the size is sent as a 64-bit integer.
        const Reply recorded = api.rpc("set_current_cv",
                                       {{"p_storage_path", path},
                                        {"p_file_name", "cv.pdf"},
                                        {"p_mime_type", "application/pdf"},
                                        {"p_size_bytes", static_cast<std::int64_t>(pdf.size())}},
                                       user.accessToken);
        EXPECT_EQ(recorded.status, 200) << recorded.raw;
        return path;
    }

    // Section key → item texts, as stored.
    std::map<std::string, std::vector<std::string>> profile() {
        const Reply r = api.get("/rest/v1/candidate_professional_profiles?select=sections", user.accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::map<std::string, std::vector<std::string>> out;
        // No profile row gives an empty array, and so an empty map.
        if (r.body.empty())
            return out;
        for (const auto& [key, items] : r.body[0]["sections"].items())
            for (const json& item : items)
                out[key].push_back(item["text"]);
        return out;
    }
};

// Writes the sorting reply from the request: every item where it was placed, but the audit moved.
std::string moveAuditTo(const std::string& section, const std::string& userMessage) {
    const json task = json::parse(userMessage);
    json items = json::array();
    for (const json& item : task["items"]) {
        // Any item whose text contains "audit" moves; every other item keeps its "placed" section.
        const bool audit = item["text"].get<std::string>().find("audit") != std::string::npos;
        items.push_back({{"index", item["index"]}, {"section", audit ? json(section) : item["placed"]}});
    }
    return json{{"items", items}}.dump();
}
} // namespace

TEST_F(MessagesModelTest, AssessmentRequestHasTheMessagesShapeAndTheReplyIsUsed) {
    const Reply started = api.rpc("start_practice",
                                  {{"p_installation_id", "00000000-0000-4000-8000-000000000001"},
                                   {"p_question", questionIdOf(kQuestionCode)}},
                                  user.accessToken);
    ASSERT_EQ(started.status, 200) << started.raw;
    // Scripted after practice starts and before the turn: no follow-up, then the assessment.
    fake().script({says({{"followup", nullptr}}), says(goodAssessment())});
    const Reply feedback = api.fn(
        "practice-turn",
        {{"interview_question_id", started.body["interview_question_id"]}, {"answer_text", kQuietAnswer}},
        user.accessToken);
    ASSERT_EQ(feedback.status, 200) << feedback.raw;
    EXPECT_EQ(feedback.body["assessment"]["method"], "language_model") << feedback.raw;
    EXPECT_DOUBLE_EQ(feedback.body["assessment"]["score"].get<double>(), 3.8);

    const auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.path, "/v1/messages");
        // The key read from the file, sent as x-api-key with a version header and no
        // Authorization.
        EXPECT_EQ(r.header("x-api-key"), kKey);
        EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
        EXPECT_EQ(r.header("Authorization"), "");
        const json body = json::parse(r.body);
        EXPECT_EQ(body["model"], "test-model");
        EXPECT_TRUE(body["max_tokens"].is_number_integer());
        EXPECT_TRUE(body["system"].is_string());
        // The system prompt is its own field, so only one user message remains.
        ASSERT_EQ(body["messages"].size(), 1u);
        EXPECT_EQ(body["messages"][0]["role"], "user");
    }
    const json task = json::parse(json::parse(requests[1].body)["messages"][0]["content"].get<std::string>());
    EXPECT_EQ(task["answer"], kQuietAnswer);
    EXPECT_EQ(task["expected_elements"].size(), 5u);
    // The key reached the service and nothing else: not the log.
    EXPECT_EQ(server().log().find(kKey), std::string::npos);
    // The log names the model in use.
    EXPECT_NE(server().log().find("language model test-model"), std::string::npos);
}

TEST_F(MessagesModelTest, SectionsOfTheModelAreKeptAndAnInventedSectionLeavesTheRulesPlacement) {
    uploadCv();
    // First the rules alone (the service fails), to know where they place each item.
    fake().script({}, {503, "{}", false, true});
    ASSERT_EQ(api.fn("cv-extract", json::object(), user.accessToken).status, 200);
    const auto ruled = profile();
    std::string auditSection;
    for (const auto& [key, texts] : ruled)
        for (const std::string& t : texts)
            if (t.find("audit") != std::string::npos)
                auditSection = key;
    // The audit must be placed somewhere other than publications, or the later move could not be
    // seen.
    ASSERT_FALSE(auditSection.empty());
    ASSERT_NE(auditSection, "publications");

    // An invented section: the whole reply is refused, the rules' placement stays.
    fake().script({FakeModelService::Reply([](const std::string& m) { return moveAuditTo("hobbies", m); })});
    ASSERT_EQ(api.fn("cv-extract", json::object(), user.accessToken).status, 200);
    EXPECT_EQ(profile(), ruled);
    ASSERT_EQ(fake().requests().size(), 1u);
    const json task =
        json::parse(json::parse(fake().requests()[0].body)["messages"][0]["content"].get<std::string>());
    // 18 sections to choose from; 4 items, one for each section heading.
    EXPECT_EQ(task["sections"].size(), 18u);
    EXPECT_EQ(task["items"].size(), 4u) << task.dump();

    // A good reply: the audit goes where the model put it.
    fake().script(
        {FakeModelService::Reply([](const std::string& m) { return moveAuditTo("publications", m); })});
    const Reply extracted = api.fn("cv-extract", json::object(), user.accessToken);
    ASSERT_EQ(extracted.status, 200) << extracted.raw;
    const auto sorted = profile();
    ASSERT_EQ(sorted.count("publications"), 1u);
    EXPECT_NE(sorted.at("publications").front().find("audit"), std::string::npos);
    // The old section either no longer exists or holds no audit item.
    EXPECT_EQ(sorted.count(auditSection)
                  ? std::count_if(sorted.at(auditSection).begin(), sorted.at(auditSection).end(),
                                  [](const std::string& t) { return t.find("audit") != std::string::npos; })
                  : 0,
              0);
}

TEST_F(MessagesModelTest, PersonalQuestionsOfTheModelAreStoredWithTheirPlans) {
    const std::string audit = "Led a regional audit of sepsis antibiotic timing";
    const Reply confirmed =
        api.rpc("confirm_profile",
                {{"p_sections", {{"audit_qi", {{{"id", "a1"}, {"text", audit}, {"verified", true}}}}}}},
                user.accessToken);
    ASSERT_EQ(confirmed.status, 200) << confirmed.raw;
    const std::string question =
        "Your sepsis audit: what standard did you measure against, and what changed?";
    const std::string plan = "1. The standard.\n2. Your own role.\n3. The change and the re-audit.";
    // Index 0 is the one confirmed item, so one question with its plan is created and stored.
    fake().script({says({{"questions", {{{"index", 0}, {"question", question}, {"answer_plan", plan}}}}})});
    const Reply created = api.fn("personal-questions", json::object(), user.accessToken);
    ASSERT_EQ(created.status, 200) << created.raw;
    EXPECT_EQ(created.body["created"], 1);
    const std::string database = (server().dataDir() / "panelwise.db").string();
    EXPECT_EQ(
        firstSqlValue(database, "SELECT question_text FROM personalised_question_bank WHERE user_id = '" +
                                    user.id + "'"),
        question);
    EXPECT_EQ(firstSqlValue(database, "SELECT answer_text FROM personalised_model_answers WHERE user_id = '" +
                                          user.id + "'"),
              plan);

    // A question without a question mark is not a question: the rules write it.
    fake().script({says({{"questions", {{{"index", 0}, {"question", "Tell us."}, {"answer_plan", plan}}}}})});
    ASSERT_EQ(api.fn("personal-questions", json::object(), user.accessToken).status, 200);
    EXPECT_NE(
        firstSqlValue(database, "SELECT question_text FROM personalised_question_bank WHERE user_id = '" +
                                    user.id + "'"),
        question);
}
