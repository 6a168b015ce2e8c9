#include "CvFixtures.h"
#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {
const std::string kPdf = "application/pdf";
const std::string kDocx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

class CvServerTest : public SharedServerTest<CvServerTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    Api api{server()};
    TestUser doctor = api.signUp();

    std::string upload(const TestUser& user, const std::string& bytes, const std::string& extension,
                       const std::string& type) {
        static int counter = 0;
        const std::string path = user.id + "/cv-" + std::to_string(++counter) + "." + extension;
        const Reply uploaded = api.postRaw("/storage/v1/object/cv-documents/" + path, bytes, type,
                                           user.accessToken, {{"x-upsert", "false"}});
        EXPECT_EQ(uploaded.status, 200) << uploaded.raw;
        return path;
    }
    Reply setCurrent(const std::string& path, const std::string& type, std::int64_t size,
                     const TestUser* user = nullptr) {
        return api.rpc("set_current_cv",
                       {{"p_storage_path", path},
                        {"p_file_name", "My CV (final).docx"},
                        {"p_mime_type", type},
                        {"p_size_bytes", size}},
                       (user ? *user : doctor).accessToken);
    }
    // Uploads, records and reads a CV, as the profile screen does.
    Reply uploadAndExtract(const std::string& bytes, const std::string& extension, const std::string& type) {
        const std::string path = upload(doctor, bytes, extension, type);
        const Reply recorded = setCurrent(path, type, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(recorded.status, 200) << recorded.raw;
        return api.fn("cv-extract", json::object(), doctor.accessToken);
    }
    json profile() {
        const Reply r = api.get("/rest/v1/candidate_professional_profiles?select=sections,reviewed_at",
                                doctor.accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body.empty() ? json() : r.body[0];
    }
    json current() {
        const Reply r =
            api.get("/rest/v1/candidate_cv_documents?select=id,file_name,extraction_status,uploaded_at,"
                    "storage_path&is_current=is.true",
                    doctor.accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body.empty() ? json() : r.body[0];
    }
    Reply confirm(const json& sections) {
        return api.rpc("confirm_profile", {{"p_sections", sections}}, doctor.accessToken);
    }
    json personal(int category) {
        const Reply r = api.get(
            "/rest/v1/personalised_question_bank?select=id,question_text,tag,interview_categories!inner("
            "number),personalised_model_answers(answer_text)&tag=in.(cv_specific,usp_based)"
            "&application_id=is.null&interview_categories.number=eq." +
                std::to_string(category) + "&order=created_at.asc",
            doctor.accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
};

void expectRule(const Reply& reply, const std::string& rule) {
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body.value("code", ""), "P0001") << reply.raw;
    EXPECT_EQ(reply.body.value("message", ""), rule) << reply.raw;
}

void expectFunctionError(const Reply& reply, int status, const std::string& code) {
    EXPECT_EQ(reply.status, status) << reply.raw;
    EXPECT_EQ(reply.body.value("error", ""), code) << reply.raw;
}

const json* findItem(const json& sections, const std::string& key, const std::string& containing) {
    if (!sections.contains(key))
        return nullptr;
    for (const json& item : sections[key])
        if (item["text"].get<std::string>().find(containing) != std::string::npos)
            return &item;
    return nullptr;
}
} // namespace

TEST_F(CvServerTest, SetCurrentCvRecordsOnlyTheCandidatesOwnUploadedFile) {
    const std::string docx = fixtures::docxOf(fixtures::st3Applicant());
    const auto size = static_cast<std::int64_t>(docx.size());
    const std::string path = upload(doctor, docx, "docx", kDocx);
    const TestUser other = api.signUp();
    const std::string othersPath = upload(other, docx, "docx", kDocx);

    expectRule(setCurrent(othersPath, kDocx, size), "invalid_storage_path");
    expectRule(setCurrent("../" + path, kDocx, size), "invalid_storage_path");
    expectRule(setCurrent(doctor.id + "/nested/cv.docx", kDocx, size), "invalid_storage_path");
    expectRule(setCurrent(doctor.id + "/never-uploaded.docx", kDocx, size), "cv_not_uploaded");
    expectRule(setCurrent(path, kPdf, size), "invalid_file");
    expectRule(setCurrent(path, kDocx, size + 1), "invalid_file");
    expectRule(setCurrent(path, kDocx, 0), "invalid_file");
    EXPECT_EQ(setCurrent(path, kDocx, 11 * 1024 * 1024).status, 400);
    EXPECT_EQ(setCurrent(path, kDocx, static_cast<std::int64_t>(0)).body.value("code", ""), "P0001");
    EXPECT_EQ(api.rpc("set_current_cv",
                      {{"p_storage_path", path},
                       {"p_file_name", "cv.docx"},
                       {"p_mime_type", kDocx},
                       {"p_size_bytes", "12"}},
                      doctor.accessToken)
                  .status,
              400);
    EXPECT_TRUE(current().is_null()) << "nothing recorded by a refused call";

    ASSERT_EQ(setCurrent(path, kDocx, size).status, 200);
    const json first = current();
    EXPECT_EQ(first["storage_path"], path);
    EXPECT_EQ(first["file_name"], "My CV (final).docx");
    EXPECT_EQ(first["extraction_status"], "pending");
    expectRule(setCurrent(path, kDocx, size), "cv_already_recorded");

    const std::string second = upload(doctor, docx, "docx", kDocx);
    ASSERT_EQ(setCurrent(second, kDocx, size).status, 200);
    EXPECT_EQ(current()["storage_path"], second) << "the newest CV is the one current";
    const Reply all = api.get("/rest/v1/candidate_cv_documents?select=id", doctor.accessToken);
    EXPECT_EQ(all.body.size(), 2u) << "the client deletes the previous row itself";
}

TEST_F(CvServerTest, ExtractionWritesUnconfirmedItemsWithoutContactDetails) {
    const fixtures::FixtureCv cv = fixtures::st3Applicant();
    const Reply extracted = uploadAndExtract(fixtures::docxOf(cv), "docx", kDocx);
    ASSERT_EQ(extracted.status, 200) << extracted.raw;
    EXPECT_EQ(extracted.body["quality"], "good");
    EXPECT_GE(extracted.body["items"].get<int>(), 17) << "the fixture has 19";
    EXPECT_EQ(current()["extraction_status"], "done");

    const json stored = profile();
    EXPECT_TRUE(stored["reviewed_at"].is_null());
    const json& sections = stored["sections"];
    const json* audit = findItem(sections, "audit_qi", "sepsis antibiotic timing");
    ASSERT_NE(audit, nullptr) << sections.dump(2);
    EXPECT_EQ((*audit)["verified"], false);
    EXPECT_NE(findItem(sections, "operative_experience", "appendicectomies"), nullptr);
    int count = 0;
    for (const auto& [key, items] : sections.items())
        count += static_cast<int>(items.size());
    EXPECT_EQ(count, extracted.body["items"].get<int>());
    const std::string all = sections.dump();
    for (const std::string& secret : fixtures::secrets(cv))
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST_F(CvServerTest, ReadingAgainReplacesUnconfirmedItemsAndKeepsConfirmedOnes) {
    ASSERT_EQ(uploadAndExtract(fixtures::docxOf(fixtures::st3Applicant()), "docx", kDocx).status, 200);
    json sections = profile()["sections"];
    // The candidate corrects and confirms one audit, moves nothing else, and saves.
    json& audit = sections["audit_qi"][0];
    audit["text"] = "Regional audit of sepsis antibiotic timing (corrected)";
    audit["verified"] = true;
    const std::string keptId = audit["id"];
    ASSERT_EQ(confirm(sections).status, 200);
    const json reviewedAt = profile()["reviewed_at"];
    ASSERT_TRUE(reviewedAt.is_string());

    const Reply again = uploadAndExtract(fixtures::pdfOf(fixtures::consultantApplicant()), "pdf", kPdf);
    ASSERT_EQ(again.status, 200) << again.raw;
    const json after = profile();
    const json* kept = findItem(after["sections"], "audit_qi", "(corrected)");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ((*kept)["id"], keptId);
    EXPECT_EQ((*kept)["verified"], true);
    EXPECT_EQ(findItem(after["sections"], "operative_experience", "appendicectomies"), nullptr)
        << "the first CV's unconfirmed items are gone";
    EXPECT_NE(findItem(after["sections"], "operative_experience", "nerve blocks"), nullptr);
    EXPECT_EQ(after["reviewed_at"], reviewedAt);
}

TEST_F(CvServerTest, FailedReadsAnswerTheirCodeAndLeaveTheProfileAlone) {
    expectFunctionError(api.fn("cv-extract", json::object(), doctor.accessToken), 409, "no_current_cv");
    ASSERT_EQ(uploadAndExtract(fixtures::docxOf(fixtures::trustGradeDoctor()), "docx", kDocx).status, 200);
    const json before = profile();

    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        std::string type;
        const char* code;
    };
    const std::vector<Case> cases{
        {"PNG named .pdf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "pdf", kPdf, "unreadable_file"},
        {"scanned PDF", fixtures::simplePdf({}), "pdf", kPdf, "no_text_found"},
        {"DOCX without its document", fixtures::zipOf({{"word/styles.xml", "<w:styles/>"}}), "docx", kDocx,
         "unreadable_file"},
    };
    for (const Case& c : cases) {
        expectFunctionError(uploadAndExtract(c.bytes, c.extension, c.type), 422, c.code);
        EXPECT_EQ(current()["extraction_status"], "failed") << c.name;
        EXPECT_EQ(profile(), before) << c.name;
    }
}

TEST_F(CvServerTest, ConfirmProfileStoresWellFormedSectionsOnly) {
    const std::vector<std::pair<const char*, json>> refused{
        {"not an object", json::array()},
        {"unknown section", {{"hobbies", json::array()}}},
        {"section not an array", {{"teaching", "Taught students"}}},
        {"item without id", {{"teaching", {{{"text", "Taught"}, {"verified", true}}}}}},
        {"empty text", {{"teaching", {{{"id", "a"}, {"text", "   "}, {"verified", true}}}}}},
        {"same id twice",
         {{"teaching", {{{"id", "a"}, {"text", "One"}}}}, {"research", {{{"id", "a"}, {"text", "Two"}}}}}},
        {"text too long", {{"teaching", {{{"id", "a"}, {"text", std::string(2001, 'x')}}}}}},
    };
    for (const auto& [name, sections] : refused) {
        const Reply r = confirm(sections);
        EXPECT_EQ(r.status, 400) << name;
        EXPECT_EQ(r.body.value("code", ""), "22023") << name << r.raw;
    }
    EXPECT_TRUE(profile().is_null()) << "nothing stored by a refused save";

    ASSERT_EQ(
        confirm(
            {{"research", {{{"id", "r1"}, {"text", " Trial of frailty screening "}, {"verified", "true"}}}},
             {"teaching", {{{"id", "u-1f0c2a9b"}, {"text", "Taught students"}, {"verified", true}}}},
             {"awards", json::array()}})
            .status,
        200);
    const json stored = profile();
    EXPECT_TRUE(stored["reviewed_at"].is_string());
    EXPECT_EQ(stored["sections"],
              json::parse(R"({"teaching":[{"id":"u-1f0c2a9b","text":"Taught students","verified":true}],
                              "research":[{"id":"r1","text":"Trial of frailty screening","verified":false}]})"));
}

TEST_F(CvServerTest, PersonalQuestionsComeFromConfirmedItemsAndAcceptedUsps) {
    expectFunctionError(api.fn("personal-questions", json::object(), doctor.accessToken), 409,
                        "profile_not_confirmed");
    ASSERT_EQ(uploadAndExtract(fixtures::docxOf(fixtures::st3Applicant()), "docx", kDocx).status, 200);
    expectFunctionError(api.fn("personal-questions", json::object(), doctor.accessToken), 409,
                        "profile_not_confirmed");

    json sections = profile()["sections"];
    for (const char* key : {"audit_qi", "teaching"})
        for (json& item : sections[key])
            item["verified"] = true;
    ASSERT_EQ(confirm(sections).status, 200);
    const Reply usp = api.post("/rest/v1/candidate_usps",
                               {{"user_id", doctor.id},
                                {"statement", "I turned round a failing foundation teaching programme"},
                                {"domain", "teaching"},
                                {"source", "candidate_confirmed"},
                                {"status", "accepted"}},
                               doctor.accessToken);
    ASSERT_EQ(usp.status, 201) << usp.raw;

    const Reply built = api.fn("personal-questions", json::object(), doctor.accessToken);
    ASSERT_EQ(built.status, 200) << built.raw;
    const int expected = static_cast<int>(sections["audit_qi"].size() + sections["teaching"].size()) + 1;
    EXPECT_EQ(built.body["created"], expected);

    // As the category screen lists them: ST3 category 4 is audit and QI, 3 is teaching.
    const json audit = personal(4);
    ASSERT_EQ(audit.size(), sections["audit_qi"].size()) << audit.dump(2);
    EXPECT_EQ(audit[0]["tag"], "cv_specific");
    EXPECT_EQ(audit[0]["question_text"], "You led a regional audit of sepsis antibiotic timing across four "
                                         "hospitals. What did you change, and how "
                                         "do you know it worked?");
    ASSERT_EQ(audit[0]["personalised_model_answers"].size(), 1u);
    EXPECT_NE(
        audit[0]["personalised_model_answers"][0]["answer_text"].get<std::string>().find("1. Standard:"),
        std::string::npos);
    const json teaching = personal(3);
    EXPECT_EQ(teaching.size(), sections["teaching"].size() + 1);
    EXPECT_EQ(teaching.back()["tag"], "usp_based");

    // A rebuild replaces them; a question tied to a job application is not the bank's to replace.
    execSql(database(),
            "INSERT INTO candidate_job_applications (id, user_id, job_title, created_at) VALUES ('job-1', '" +
                doctor.id + "', 'ST3 General Surgery', '2026-01-01T00:00:00Z')");
    execSql(
        database(),
        "INSERT INTO personalised_question_bank (id, user_id, application_id, category_id, question_text, "
        "tag, created_at) VALUES ('tied-1', '" +
            doctor.id + "', 'job-1', NULL, 'Why this trust?', 'cv_specific', '2026-01-01T00:00:00Z')");
    const Reply rebuilt = api.fn("personal-questions", json::object(), doctor.accessToken);
    ASSERT_EQ(rebuilt.status, 200);
    EXPECT_EQ(rebuilt.body["created"], expected);
    const json again = personal(4);
    ASSERT_EQ(again.size(), audit.size());
    EXPECT_NE(again[0]["id"], audit[0]["id"]);
    const Reply all = api.get("/rest/v1/personalised_question_bank?select=id", doctor.accessToken);
    EXPECT_EQ(all.body.size(), static_cast<std::size_t>(expected) + 1) << "the application's question stays";
    const Reply answers = api.get("/rest/v1/personalised_model_answers?select=id", doctor.accessToken);
    EXPECT_EQ(answers.body.size(), static_cast<std::size_t>(expected))
        << "old answer plans went with their questions";
}
