#pragma once
#include <string>

// Where a pathway's category belongs in a full interview and which panel member suits it, read from
// data/interview_plan.txt.
namespace practice {

// 0 for an opening category, 2 for a closing one, 1 for the rest.
int categoryPlace(const std::string& categoryCode);
bool personaSuits(const std::string& persona, const std::string& categoryCode);

} // namespace practice
