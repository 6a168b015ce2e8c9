/*
 * Shared base for job-application server tests. A test signs up a doctor, creates an application
 * with createJob, supplies documents through upload plus attach or through paste, runs analyse,
 * and reads the outcome back with job, documents and questions. Each per-request helper takes an
 * optional user pointer that defaults to doctor, so a test can act as someone else, for instance
 * to check access between users. expectRule and expectFunctionError check the two error shapes:
 * database rule rejections, and errors from the analysis function.
 */
#pragma once
#include "JobFixtures.h"
#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>

// MIME types that tests pass to upload and attach alongside specDocx or specPdf bytes.
inline const std::string kPdfType = "application/pdf";
inline const std::string kDocxType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// A candidate with job applications, as the job pages drive the server.
template <typename Suite> class JobServerTest : public SharedServerTest<Suite> {
  public:
    // Starts the shared server with email confirmation switched off.
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    using SharedServerTest<Suite>::server;
    // api is declared before doctor, so it is constructed first; doctor's initialiser relies on it
    // through api.signUp.
    Api api{server()};
    TestUser doctor = api.signUp();

    std::string createJob(const TestUser& user, const std::string& title = "Consultant in Acute Medicine") {
        // The Prefer and single-object Accept headers make the insert return the created row as
        // one JSON object, so the id can be read straight from the body. If creation fails, the
        // EXPECT records the failure and an empty id is returned.
        const Reply r =
            api.post("/rest/v1/candidate_job_applications",
                     {{"user_id", user.id},
                      {"job_title", title},
                      {"employer", "Northshire Hospitals NHS Trust"},
                      {"pathway_code", "substantive_consultant"},
                      {"specialty_code", nullptr}},
                     user.accessToken,
                     {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }
    std::string createJob() { return createJob(doctor); }

    std::string upload(const TestUser& user, const std::string& bytes, const std::string& extension,
                       const std::string& type, const std::string& bucket = "job-documents") {
        // The static counter gives each upload a fresh file name within the user's folder.
        // x-upsert "false" makes a reused path fail instead of overwriting. The path is returned
        // even when the upload fails.
        static int counter = 0;
        const std::string path = user.id + "/doc-" + std::to_string(++counter) + "." + extension;
        const Reply r = api.postRaw("/storage/v1/object/" + bucket + "/" + path, bytes, type,
                                    user.accessToken, {{"x-upsert", "false"}});
        EXPECT_EQ(r.status, 200) << r.raw;
        return path;
    }
    Reply paste(const std::string& job, const std::string& kind, const std::string& text,
                const TestUser* user = nullptr) {
        // Supplies the document as pasted text through the same RPC that attach uses with a stored
        // file.
        return api.rpc("set_job_document",
                       {{"p_application", job}, {"p_kind", kind}, {"p_pasted_text", text}},
                       (user ? *user : doctor).accessToken);
    }
    Reply attach(const std::string& job, const std::string& kind, const std::string& path,
                 const std::string& type, const TestUser* user = nullptr) {
        // The file name is fixed and contains spaces and parentheses whatever type or path is
        // attached.
        return api.rpc("set_job_document",
                       {{"p_application", job},
                        {"p_kind", kind},
                        {"p_storage_path", path},
                        {"p_file_name", "Person spec (v2).pdf"},
                        {"p_mime_type", type}},
                       (user ? *user : doctor).accessToken);
    }
    Reply analyse(const std::string& job, const TestUser* user = nullptr) {
        // Calls the job-analyse function with the application id and the caller's token.
        return api.fn("job-analyse", {{"application_id", job}}, (user ? *user : doctor).accessToken);
    }
    nlohmann::json job(const std::string& id, const TestUser* user = nullptr) {
        const Reply r =
            api.get("/rest/v1/candidate_job_applications?select=id,job_title,employer,pathway_code,"
                    "specialty_code,analysis_status,analysis,analysed_at&id=eq." +
                        id,
                    (user ? *user : doctor).accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        // Returns a null JSON value when the query matches no row the caller can see, rather than
        // indexing an empty array.
        return r.body.empty() ? nlohmann::json() : r.body[0];
    }
    nlohmann::json documents(const std::string& id, const TestUser* user = nullptr) {
        const Reply r = api.get("/rest/v1/candidate_job_documents?select=id,kind,file_name,storage_path"
                                "&application_id=eq." +
                                    id,
                                (user ? *user : doctor).accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    nlohmann::json questions(const std::string& id, const TestUser* user = nullptr) {
        // Newest questions come first, ordered by created_at descending.
        const Reply r =
            api.get("/rest/v1/personalised_question_bank?select=id,tag,question_text&application_id=eq." +
                        id + "&order=created_at.desc",
                    (user ? *user : doctor).accessToken);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Confirms a profile whose items show some of the consultant post's criteria.
    void confirmProfile(const TestUser& user, bool verified = true) {
        const auto item = [&](const char* id, const char* text) {
            return nlohmann::json{{"id", id}, {"text", text}, {"verified", verified}};
        };
        const nlohmann::json sections{
            {"qualifications",
             {item("q1", "MRCP (UK), Royal College of Physicians, 2016"),
              item("q2", "MBChB, University of Leeds, 2011")}},
            {"clinical_experience",
             {item("c1",
                   "Registrar on the acute unselected medical take at Leeds General Infirmary, 2019-2024")}},
            {"teaching",
             {item("t1",
                   "Weekly bedside teaching for medical students and foundation doctors, with feedback")}},
            {"audit_qi",
             {item("a1", "Led an audit of sepsis antibiotic timing; re-audit showed a 40% improvement")}},
            {"leadership",
             {item("l1", "Led the redesign of the ambulatory care pathway, a service change")}}};
        const Reply r = api.rpc("confirm_profile", {{"p_sections", sections}}, user.accessToken);
        ASSERT_EQ(r.status, 200) << r.raw;
    }
};

// P0001 is the PostgreSQL SQLSTATE for a raised exception, so this checks for a rule rejection
// with status 400 and that exact message.
inline void expectRule(const Reply& reply, const std::string& rule) {
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body.value("code", ""), "P0001") << reply.raw;
    EXPECT_EQ(reply.body.value("message", ""), rule) << reply.raw;
}

// Checks the HTTP status and the "error" field that the function returns.
inline void expectFunctionError(const Reply& reply, int status, const std::string& code) {
    EXPECT_EQ(reply.status, status) << reply.raw;
    EXPECT_EQ(reply.body.value("error", ""), code) << reply.raw;
}
