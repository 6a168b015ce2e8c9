#pragma once
#include "jobs/ConfirmedProfile.h"

#include <string>
#include <vector>

namespace usp {

// The twelve areas by their keys, in the order the candidate sees them.
inline const std::vector<std::string> kDomains = {"clinical_expertise",
                                                  "specialty_experience",
                                                  "leadership",
                                                  "management",
                                                  "teaching",
                                                  "research",
                                                  "audit_qi",
                                                  "governance",
                                                  "service_development",
                                                  "qualifications",
                                                  "communication",
                                                  "professional_achievements"};

struct Suggestion {
    std::string domain;
    std::string statement; // first person, at most 300 characters
    std::string evidence;  // the confirmed item it rests on, as the candidate confirmed it
};

struct ExistingUsp {
    std::string statement;
    std::string evidence;
};

// USPs drawn from confirmed profile items: each a short first-person statement in the area its
// item belongs to, at most two per area, the items with figures and outcomes first. None repeats
// a USP the candidate already has, in any status (dismissed ones included), by its wording or the
// item it rests on.
std::vector<Suggestion> suggestUsps(const std::vector<jobs::ProfileItem>& items,
                                    const std::vector<ExistingUsp>& existing);

// The suggestions that repeat none of `existing`, by wording or by the item they rest on: for
// what another writer suggested, or what was added while the suggestions were written.
std::vector<Suggestion> withoutRepeats(std::vector<Suggestion> suggestions,
                                       const std::vector<ExistingUsp>& existing);

// The statement a suggestion from this item would have, or empty when the item makes none.
std::string statementFor(cv::Section section, const std::string& item, std::string& domain);

} // namespace usp
