#pragma once
#include "cv/Sections.h"

#include <string>
#include <vector>

class Database;

namespace jobs {

struct ProfileItem {
    cv::Section section;
    std::string text;
};

// The items the candidate confirmed in their professional profile, section by section in the
// profile's order (`other` included: it is still the candidate's own confirmed word).
std::vector<ProfileItem> confirmedItems(Database& db, const std::string& userId);

} // namespace jobs
