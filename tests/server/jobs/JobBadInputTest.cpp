#include "JobServerTest.h"

#include <functional>

using nlohmann::json;

// Every refusal of set_job_document and job-analyse names its reason and leaves the job, its
// documents, its analysis and its tailored questions exactly as they were.
namespace {
class JobBadInputTest : public JobServerTest<JobBadInputTest> {
  protected:
    std::string id;
    json before;

    // A job with a pasted specification and a finished analysis, to see that nothing moves.
    void SetUp() override {
        confirmProfile(doctor);
        id = createJob();
        ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::st3Post())).status, 200);
        ASSERT_EQ(analyse(id).status, 200);
        before = snapshot();
    }
    json snapshot() {
        json docs = documents(id);
        json qs = questions(id);
        json j = job(id);
        j.erase("analysis_status"); // a failed analysis says so; everything else stays
        return {{"job", j}, {"documents", docs}, {"questions", qs}};
    }
};

struct Case {
    const char* what;
    std::function<Reply(JobBadInputTest&)> send;
    int status;
    std::string code; // P0001 rule, 22023, or the function's error
};
} // namespace

TEST_F(JobBadInputTest, EachRefusalHasItsCodeAndChangesNothing) {
    const TestUser other = api.signUp();
    const std::string othersPdf = upload(other, fixtures::specPdf(fixtures::st3Post()), "pdf", kPdfType);
    const std::string cvBucketPdf =
        upload(doctor, fixtures::specPdf(fixtures::st3Post()), "pdf", kPdfType, "cv-documents");
    const std::string ownPdf = upload(doctor, fixtures::specPdf(fixtures::st3Post()), "pdf", kPdfType);
    const std::string corrupt =
        upload(doctor, "%PDF-1.4\n1 0 obj << /Type /Catalog >>\nthis is not a pdf", "pdf", kPdfType);
    const std::string scanned = upload(doctor, fixtures::simplePdf({}), "pdf", kPdfType);
    const std::string docxAsPdf = upload(doctor, fixtures::specDocx(fixtures::st3Post()), "pdf", kPdfType);
    const std::string othersJob = createJob(other);

    const std::vector<Case> cases{
        {"another candidate's application",
         [&](JobBadInputTest&) { return paste(othersJob, "person_specification", "x y z"); }, 400,
         "application_not_found"},
        {"an unknown kind",
         [&](JobBadInputTest&) { return paste(id, "cover_letter", "Essential\n- MRCP\n"); }, 400,
         "invalid_kind"},
        {"a pasted text of 60,001 characters",
         [&](JobBadInputTest&) { return paste(id, "job_description", std::string(60001, 'a')); }, 400,
         "text_too_long"},
        {"a pasted text of several megabytes",
         [&](JobBadInputTest&) { return paste(id, "job_description", std::string(3 * 1024 * 1024, 'a')); },
         413, ""},
        {"a blank pasted text", [&](JobBadInputTest&) { return paste(id, "job_description", " \n\t "); }, 400,
         "empty_text"},
        {"text and a file at once",
         [&](JobBadInputTest&) {
             return api.rpc("set_job_document",
                            {{"p_application", id},
                             {"p_kind", "job_description"},
                             {"p_pasted_text", "Duties"},
                             {"p_storage_path", ownPdf},
                             {"p_file_name", "a.pdf"},
                             {"p_mime_type", kPdfType}},
                            doctor.accessToken);
         },
         400, "22023"},
        {"a file in another candidate's folder",
         [&](JobBadInputTest&) { return attach(id, "job_description", othersPdf, kPdfType); }, 400,
         "invalid_storage_path"},
        {"a path that climbs out of the folder",
         [&](JobBadInputTest&) {
             return attach(id, "job_description", doctor.id + "/../" + othersPdf, kPdfType);
         },
         400, "invalid_storage_path"},
        {"a path in a sub-folder",
         [&](JobBadInputTest&) { return attach(id, "job_description", doctor.id + "/x/spec.pdf", kPdfType); },
         400, "invalid_storage_path"},
        {"a file in the CV bucket",
         [&](JobBadInputTest&) { return attach(id, "job_description", cvBucketPdf, kPdfType); }, 400,
         "document_not_uploaded"},
        {"a file never uploaded",
         [&](JobBadInputTest&) { return attach(id, "job_description", doctor.id + "/never.pdf", kPdfType); },
         400, "document_not_uploaded"},
        {"a type its name does not have",
         [&](JobBadInputTest&) { return attach(id, "job_description", ownPdf, kDocxType); }, 400,
         "invalid_file"},
        {"analysing another candidate's application", [&](JobBadInputTest&) { return analyse(othersJob); },
         404, "application_not_found"},
        {"analysing without an application id",
         [&](JobBadInputTest&) { return api.fn("job-analyse", json::object(), doctor.accessToken); }, 400,
         "invalid_request"},
    };
    for (const Case& c : cases) {
        const Reply reply = c.send(*this);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.raw;
        if (c.code == "22023") {
            EXPECT_EQ(reply.body.value("code", ""), "22023") << c.what;
        } else if (c.status == 400 && reply.body.contains("code")) {
            EXPECT_EQ(reply.body.value("message", ""), c.code) << c.what;
        } else if (!c.code.empty()) {
            EXPECT_EQ(reply.body.value("error", ""), c.code) << c.what;
        }
        EXPECT_EQ(snapshot(), before) << c.what << " changed something";
    }

    // Documents that cannot be analysed: the analysis fails with its reason and the earlier one
    // and its questions stay. Each is put in place, analysed, then the good one put back.
    const std::vector<std::tuple<const char*, std::function<Reply()>, int, std::string>> failing{
        {"a person specification without criteria",
         [&] {
             return paste(id, "person_specification",
                          "Thank you for your interest.\nWe look forward to it.\n");
         },
         422, "no_criteria_found"},
        {"a damaged PDF", [&] { return attach(id, "person_specification", corrupt, kPdfType); }, 422,
         "unreadable_file"},
        {"a PDF without text", [&] { return attach(id, "person_specification", scanned, kPdfType); }, 422,
         "unreadable_file"},
        {"a Word file stored as a PDF",
         [&] { return attach(id, "person_specification", docxAsPdf, kPdfType); }, 422, "unreadable_file"},
    };
    for (const auto& [what, put, status, code] : failing) {
        ASSERT_EQ(put().status, 200) << what;
        const json analysisBefore = job(id)["analysis"];
        const json questionsBefore = questions(id);
        const Reply r = analyse(id);
        expectFunctionError(r, status, code);
        EXPECT_EQ(job(id)["analysis_status"], "failed") << what;
        EXPECT_EQ(job(id)["analysis"], analysisBefore) << what;
        EXPECT_EQ(questions(id), questionsBefore) << what;
    }
}

TEST_F(JobBadInputTest, AJobWithoutDocumentsCannotBeAnalysed) {
    const std::string empty = createJob();
    expectFunctionError(analyse(empty), 409, "no_documents");
    EXPECT_EQ(job(empty)["analysis_status"], "not_started");
}

TEST_F(JobBadInputTest, TheDataApiKeepsTheServersColumnsAndTheEditorsLimits) {
    const Reply analysis =
        api.patch("/rest/v1/candidate_job_applications?id=eq." + id,
                  {{"analysis", {{"counts", {{"essential_met", 99}}}}}}, doctor.accessToken);
    EXPECT_GE(analysis.status, 400) << analysis.raw;
    const Reply direct = api.post("/rest/v1/candidate_job_documents",
                                  {{"application_id", id}, {"kind", "job_description"}}, doctor.accessToken);
    EXPECT_GE(direct.status, 400) << direct.raw;
    const Reply longTitle =
        api.post("/rest/v1/candidate_job_applications",
                 {{"user_id", doctor.id}, {"job_title", std::string(301, 'x')}}, doctor.accessToken);
    EXPECT_EQ(longTitle.status, 400) << longTitle.raw;
    EXPECT_EQ(longTitle.body.value("code", ""), "23514");
    EXPECT_EQ(snapshot(), before);
}
