#include "JobServerTest.h"

#include <future>

using nlohmann::json;

// One analysis of a job at a time. This suite has a server of its own, so that its clock has
// moved only as far as these tests move it.
namespace {
class JobClaimTest : public JobServerTest<JobClaimTest> {
  protected:
    std::string preparedJob() {
        confirmProfile(doctor);
        const std::string id = createJob();
        EXPECT_EQ(paste(id, "person_specification", fixtures::specText(fixtures::consultantPost())).status,
                  200);
        return id;
    }
};
} // namespace

TEST_F(JobClaimTest, ConcurrentAnalysesOfOneJobLeaveOneSetOfQuestions) {
    const std::string id = preparedJob();
    std::vector<std::future<Reply>> pending;
    std::promise<void> go;
    std::shared_future<void> ready = go.get_future().share();
    for (int i = 0; i < 6; ++i)
        pending.push_back(std::async(std::launch::async, [this, id, ready] {
            Api own(server());
            ready.wait();
            return own.fn("job-analyse", {{"application_id", id}}, doctor.accessToken);
        }));
    go.set_value();
    std::size_t done = 0, expectedQuestions = 0;
    for (auto& p : pending) {
        const Reply r = p.get();
        if (r.status == 409) {
            EXPECT_EQ(r.body["error"], "analysis_in_progress") << r.raw;
            continue;
        }
        ASSERT_EQ(r.status, 200) << r.raw;
        ++done;
        expectedQuestions = r.body["questions"];
    }
    EXPECT_GE(done, 1u);
    EXPECT_EQ(questions(id).size(), expectedQuestions) << "two analyses wrote their questions side by side";
    EXPECT_EQ(job(id)["analysis_status"], "done");
}

TEST_F(JobClaimTest, AnAnalysisUnderWayHoldsTheJobUntilItsClaimRunsOut) {
    const std::string id = preparedJob();
    execSql(database(),
            "UPDATE candidate_job_applications SET analysis_status = 'processing', analysis_claim = 'lost', "
            "analysis_claimed_at = CAST(strftime('%s', 'now') AS INTEGER) WHERE id = '" +
                id + "'");
    expectFunctionError(analyse(id), 409, "analysis_in_progress");
    expectRule(paste(id, "job_description", "Main duties\n- Run the clinic\n"), "analysis_in_progress");
    api.advanceClock(121);
    EXPECT_EQ(paste(id, "job_description", "Main duties\n- Run the clinic\n").status, 200)
        << "a claim that ran out no longer holds the documents";
    const Reply taken = analyse(id);
    ASSERT_EQ(taken.status, 200) << taken.raw;
    EXPECT_EQ(job(id)["analysis_status"], "done");
}
