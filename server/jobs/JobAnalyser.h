#pragma once
#include "jobs/ConfirmedProfile.h"
#include "jobs/CriteriaMatcher.h"
#include "jobs/PersonSpecification.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace jobs {

struct AnalysisInput {
    PersonSpecification specification; // no criteria when the documents have none
    std::vector<std::pair<std::string, std::vector<std::string>>> duties;
    std::vector<ProfileItem> profile; // confirmed items only
    std::vector<std::string> usps;    // accepted USP statements, the top five first
    std::string jobTitle;
};

struct TailoredQuestion {
    std::string tag; // "person_specification", "job_description" or "usp_based"
    std::string text;
};

struct AnalysisResult {
    nlohmann::json analysis;
    std::vector<TailoredQuestion> questions;
};

// The stored analysis of a job application: counts, strengths with the profile item quoted, gaps
// (essential first) with a step for each, the preparation plan in priority order, duties by
// area, `profile_confirmed` and `markers_found`; and the questions this panel is likely to ask.
// Deterministic for the same input.
AnalysisResult analyseJob(const AnalysisInput& input);
// The same analysis from judgements made elsewhere: one match per criterion, in their order.
AnalysisResult analyseJob(const AnalysisInput& input, const std::vector<Match>& matches);

} // namespace jobs
