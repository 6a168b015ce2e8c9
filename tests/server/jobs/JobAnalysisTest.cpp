#include "JobServerTest.h"

#include <set>

using nlohmann::json;

namespace {
class JobAnalysisTest : public JobServerTest<JobAnalysisTest> {};

std::set<std::string> idsOf(const json& rows) {
    std::set<std::string> out;
    for (const json& r : rows)
        out.insert(r["id"].get<std::string>());
    return out;
}
} // namespace

TEST_F(JobAnalysisTest, APastedSpecificationAndAnUploadedDescriptionAreAnalysedAgainstTheConfirmedProfile) {
    confirmProfile(doctor);
    const Reply usp = api.post("/rest/v1/candidate_usps",
                               {{"user_id", doctor.id},
                                {"statement", "I redesigned the ambulatory care pathway."},
                                {"domain", "service_development"},
                                {"source", "candidate_confirmed"},
                                {"status", "accepted"}},
                               doctor.accessToken);
    ASSERT_EQ(usp.status, 201) << usp.raw;
    const std::string id = createJob();
    EXPECT_EQ(job(id)["analysis_status"], "not_started");
    const fixtures::Post post = fixtures::consultantPost();
    const Reply pasted = paste(id, "person_specification", fixtures::specText(post));
    ASSERT_EQ(pasted.status, 200) << pasted.raw;
    EXPECT_TRUE(pasted.body["replaced_path"].is_null());
    const std::string path = upload(doctor, fixtures::descriptionDocx(post), "docx", kDocxType);
    ASSERT_EQ(attach(id, "job_description", path, kDocxType).status, 200);

    const Reply analysed = analyse(id);
    ASSERT_EQ(analysed.status, 200) << analysed.raw;
    const json row = job(id);
    EXPECT_EQ(row["analysis_status"], "done");
    EXPECT_TRUE(row["analysed_at"].is_string());
    const json& a = row["analysis"];
    std::size_t essential = 0, desirable = 0;
    for (const auto& e : fixtures::expectedCriteria(post))
        ++(e.importance == jobs::Importance::Essential ? essential : desirable);
    EXPECT_EQ(a["counts"]["essential_total"], essential);
    EXPECT_EQ(a["counts"]["desirable_total"], desirable);
    EXPECT_EQ(a["profile_confirmed"], true);
    EXPECT_EQ(a["markers_found"], true);
    EXPECT_EQ(a["strengths"].size(),
              a["counts"]["essential_met"].get<int>() + a["counts"]["desirable_met"].get<int>());

    // Strengths quote confirmed items; the MRCP and the teaching are shown, GMC registration is not.
    std::set<std::string> shown;
    for (const json& s : a["strengths"]) {
        shown.insert(s["criterion"].get<std::string>());
        EXPECT_NE(std::string(s["evidence"]).find_first_of("A-Za-z"), std::string::npos);
    }
    EXPECT_TRUE(shown.count("MRCP (UK) or equivalent"));
    EXPECT_TRUE(shown.count("Experience of teaching medical students and junior doctors"));
    EXPECT_FALSE(shown.count("Full GMC registration with a licence to practise"));
    for (const json& s : a["strengths"]) {
        if (s["criterion"] == "MRCP (UK) or equivalent") {
            EXPECT_EQ(s["evidence"], "MRCP (UK), Royal College of Physicians, 2016");
        }
    }

    // Gaps: essential before desirable, each with a step to take.
    bool seenDesirable = false;
    for (const json& g : a["gaps"]) {
        if (g["type"] == "desirable")
            seenDesirable = true;
        else
            EXPECT_FALSE(seenDesirable) << "an essential gap after a desirable one";
        EXPECT_TRUE(g["status"] == "not_evidenced" || g["status"] == "partially_evidenced") << g;
        EXPECT_GT(g["suggestion"].get<std::string>().size(), 40u) << g;
    }
    ASSERT_FALSE(a["plan"].empty());
    for (std::size_t i = 0; i < a["plan"].size(); ++i)
        EXPECT_EQ(a["plan"][i]["priority"], i + 1);
    EXPECT_TRUE(a["duties"].contains("education"));
    EXPECT_TRUE(a["duties"].contains("clinical"));

    const json tailored = questions(id);
    std::set<std::string> tags;
    for (const json& q : tailored)
        tags.insert(q["tag"].get<std::string>());
    EXPECT_EQ(tags, (std::set<std::string>{"person_specification", "job_description", "usp_based"}));
    EXPECT_EQ(analysed.body["questions"], tailored.size());
    EXPECT_EQ(analysed.body["essential_total"], essential);
}

TEST_F(JobAnalysisTest, AnalysingAgainReplacesTheAnalysisAndItsQuestions) {
    confirmProfile(doctor);
    const std::string id = createJob();
    ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::st3Post())).status, 200);
    ASSERT_EQ(analyse(id).status, 200);
    const json first = questions(id);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::trustGradePost())).status, 200);
    EXPECT_EQ(job(id)["analysis_status"], "not_started") << "a new document makes the analysis out of date";
    EXPECT_FALSE(job(id)["analysis"].is_null()) << "the earlier analysis stays readable until redone";
    ASSERT_EQ(analyse(id).status, 200);
    const json second = questions(id);
    EXPECT_FALSE(second.empty());
    for (const std::string& old : idsOf(first))
        EXPECT_FALSE(idsOf(second).count(old)) << "an earlier tailored question survived";
    const auto expected = fixtures::expectedCriteria(fixtures::trustGradePost());
    const json counts = job(id)["analysis"]["counts"];
    EXPECT_EQ(counts["essential_total"].get<std::size_t>() + counts["desirable_total"].get<std::size_t>(),
              expected.size());
    EXPECT_EQ(documents(id).size(), 1u) << "one document per kind";
}

TEST_F(JobAnalysisTest, WithoutConfirmedItemsNothingIsMatchedAndTheAnalysisSaysSo) {
    confirmProfile(doctor, false);
    const std::string id = createJob();
    ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::consultantPost())).status, 200);
    ASSERT_EQ(analyse(id).status, 200);
    const json a = job(id)["analysis"];
    EXPECT_EQ(a["profile_confirmed"], false);
    EXPECT_EQ(a["counts"]["essential_met"], 0);
    EXPECT_TRUE(a["strengths"].empty());
}

TEST_F(JobAnalysisTest, ASpecificationWithoutMarksTreatsEveryCriterionAsEssential) {
    confirmProfile(doctor);
    const std::string id = createJob();
    ASSERT_EQ(paste(id, "person_specification",
                    "Person Specification\nQualifications\n- MRCP (UK)\n- Full GMC registration\nTeaching\n"
                    "- Experience of teaching medical students\n")
                  .status,
              200);
    ASSERT_EQ(analyse(id).status, 200);
    const json a = job(id)["analysis"];
    EXPECT_EQ(a["markers_found"], false);
    EXPECT_EQ(a["counts"]["essential_total"], 3);
    EXPECT_EQ(a["counts"]["desirable_total"], 0);
}

TEST_F(JobAnalysisTest, ReplacingAStoredFileNamesTheOldOneAndSendingTheSameFileAgainDoesNot) {
    const std::string id = createJob();
    const std::string first = upload(doctor, fixtures::specPdf(fixtures::st3Post()), "pdf", kPdfType);
    ASSERT_EQ(attach(id, "person_specification", first, kPdfType).status, 200);
    const Reply again = attach(id, "person_specification", first, kPdfType);
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_TRUE(again.body["replaced_path"].is_null()) << "a retry must not make the client delete its file";
    const std::string second = upload(doctor, fixtures::specPdf(fixtures::st3Post()), "pdf", kPdfType);
    const Reply replaced = attach(id, "person_specification", second, kPdfType);
    ASSERT_EQ(replaced.status, 200) << replaced.raw;
    EXPECT_EQ(replaced.body["replaced_path"], first);
    const Reply pasted = paste(id, "person_specification", fixtures::specText(fixtures::st3Post()));
    EXPECT_EQ(pasted.body["replaced_path"], second);
    const json docs = documents(id);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0]["storage_path"].is_null());
    EXPECT_TRUE(docs[0]["file_name"].is_null());
}

TEST_F(JobAnalysisTest, UploadedPdfAndDocxSpecificationsAreRead) {
    confirmProfile(doctor);
    for (const fixtures::Post& post : fixtures::allPosts()) {
        for (const auto& [bytes, extension, type] :
             std::vector<std::tuple<std::string, std::string, std::string>>{
                 {fixtures::specPdf(post), "pdf", kPdfType}, {fixtures::specDocx(post), "docx", kDocxType}}) {
            const std::string id = createJob();
            ASSERT_EQ(attach(id, "person_specification", upload(doctor, bytes, extension, type), type).status,
                      200);
            const Reply r = analyse(id);
            ASSERT_EQ(r.status, 200) << post.name << " " << extension << " " << r.raw;
            const json counts = job(id)["analysis"]["counts"];
            EXPECT_EQ(counts["essential_total"].get<std::size_t>() +
                          counts["desirable_total"].get<std::size_t>(),
                      fixtures::expectedCriteria(post).size())
                << post.name << " " << extension;
        }
    }
}

TEST_F(JobAnalysisTest, DeletingAJobTakesItsDocumentsAnalysisAndQuestionsWithIt) {
    confirmProfile(doctor);
    const std::string id = createJob();
    ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::st3Post())).status, 200);
    ASSERT_EQ(analyse(id).status, 200);
    ASSERT_FALSE(questions(id).empty());
    const Reply deleted = api.del("/rest/v1/candidate_job_applications?id=eq." + id, doctor.accessToken);
    EXPECT_EQ(deleted.status, 204) << deleted.raw;
    EXPECT_TRUE(documents(id).empty());
    EXPECT_TRUE(questions(id).empty());
    expectFunctionError(analyse(id), 404, "application_not_found");
}

// Another candidate sees nothing of a job and can change none of it.
TEST_F(JobAnalysisTest, AnotherCandidateNeitherSeesNorChangesTheJob) {
    confirmProfile(doctor);
    const std::string id = createJob();
    ASSERT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::st3Post())).status, 200);
    ASSERT_EQ(analyse(id).status, 200);
    const json before = job(id);
    const TestUser other = api.signUp();
    EXPECT_TRUE(job(id, &other).is_null());
    EXPECT_TRUE(documents(id, &other).empty());
    EXPECT_TRUE(questions(id, &other).empty());
    expectRule(paste(id, "person_specification", "Person Specification\nEssential\n- Anything\n", &other),
               "application_not_found");
    expectFunctionError(analyse(id, &other), 404, "application_not_found");
    const Reply patched = api.patch("/rest/v1/candidate_job_applications?id=eq." + id,
                                    {{"job_title", "Mine now"}}, other.accessToken);
    EXPECT_EQ(job(id)["job_title"], before["job_title"]) << patched.raw;
    api.del("/rest/v1/candidate_job_applications?id=eq." + id, other.accessToken);
    EXPECT_EQ(job(id), before);
    EXPECT_EQ(documents(id).size(), 1u);
}
