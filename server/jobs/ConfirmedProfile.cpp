#include "jobs/ConfirmedProfile.h"

#include "cv/CvText.h"
#include "db/Database.h"

#include <nlohmann/json.hpp>

namespace jobs {

std::vector<ProfileItem> confirmedItems(Database& db, const std::string& userId) {
    using nlohmann::json;
    std::vector<ProfileItem> out;
    const auto rows =
        db.query("SELECT sections FROM candidate_professional_profiles WHERE user_id = ?", {userId});
    if (rows.empty())
        return out;
    const json sections = json::parse(textOf(rows.front()[0]), nullptr, false);
    if (!sections.is_object())
        return out;
    for (cv::Section section : cv::kAllSections) {
        const auto found = sections.find(cv::keyOf(section));
        if (found == sections.end() || !found->is_array())
            continue;
        for (const json& item : *found) {
            if (!item.is_object() || item.value("verified", json()) != json(true))
                continue;
            const auto text = item.find("text");
            if (text == item.end() || !text->is_string())
                continue;
            const std::string clean = cv::text::squeeze(text->get<std::string>());
            if (!clean.empty())
                out.push_back({section, clean});
        }
    }
    return out;
}

} // namespace jobs
