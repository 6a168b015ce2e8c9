#pragma once
#include <optional>
#include <string>
#include <vector>

// Chooses at most one follow-up for a main answer from the question's bank follow-ups, by their
// triggers. A trigger reads like "The candidate mentions revalidation" (fits when most of its
// content words occur in the answer) or "The candidate does not mention feedback" (fits when none
// of them occur). A follow-up without a trigger is never chosen: nothing says when it fits.
namespace practice {

struct FollowUpOption {
    std::string text;
    std::optional<std::string> trigger;
};

// The index of the chosen follow-up, or none when nothing fits. Stated triggers that fit come
// before absences that fit; among equals, the better match, then the bank's order.
std::optional<std::size_t> chooseFollowUp(const std::vector<FollowUpOption>& options,
                                          const std::string& answer);

} // namespace practice
