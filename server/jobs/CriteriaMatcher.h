#pragma once
#include "jobs/ConfirmedProfile.h"
#include "jobs/PersonSpecification.h"

#include <string>
#include <vector>

namespace jobs {

enum class Evidence { Shown, PartlyShown, NotShown };

struct Match {
    Evidence evidence = Evidence::NotShown;
    std::string quote;                // the profile item that shows it (in full or in part)
    std::vector<std::string> missing; // the criterion's words the quoted item does not show
};

// What a criterion is about, for the advice and the questions: "registration", "qualification",
// "course", "audit", "teaching", "research", "publication", "leadership", "management",
// "communication", "teamwork", "probity", "it", "personal", "clinical".
std::string themeOf(const std::string& criterion);

// How far the confirmed items show a criterion. Named qualifications and courses (MRCP, ALS)
// must appear themselves; a teaching, audit, research or leadership criterion is shown by an
// item of that section that also has most of the criterion's other words; anything else by an
// item with most of its words. Fewer than that, but some, is partly shown.
Match matchCriterion(const Criterion& criterion, const std::vector<ProfileItem>& items);

// A concrete step for a criterion not shown, or partly shown, in the profile.
std::string suggestionFor(const Criterion& criterion, const Match& match);

} // namespace jobs
