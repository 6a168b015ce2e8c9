#pragma once
#include "jobs/JobDocument.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jobs {

// Area keys of the duties, in the order they are shown.
inline const std::vector<std::string> kDutyAreas = {"clinical", "leadership", "management", "education",
                                                    "research"};

// The duties a job description lists, by area: the items under its duties and responsibilities
// headings ("Main duties", "Clinical responsibilities", "Teaching and training"…), each placed by
// its heading when that names an area, else by its own words. Areas without duties are left out.
std::vector<std::pair<std::string, std::vector<std::string>>> readDuties(const std::vector<Row>& rows);

// The area whose words a text uses most ("clinical" when none).
std::string areaOf(const std::string& text);

} // namespace jobs
