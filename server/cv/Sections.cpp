#include "cv/Sections.h"

namespace cv {

namespace {
constexpr std::array<const char*, kSectionCount> kKeys{"summary",
                                                       "qualifications",
                                                       "training",
                                                       "career_history",
                                                       "clinical_experience",
                                                       "specialty_experience",
                                                       "operative_experience",
                                                       "leadership",
                                                       "teaching",
                                                       "research",
                                                       "publications",
                                                       "audit_qi",
                                                       "courses",
                                                       "certifications",
                                                       "awards",
                                                       "service_development",
                                                       "skills",
                                                       "other"};
} // namespace

const char* keyOf(Section section) {
    return kKeys[static_cast<std::size_t>(section)];
}

std::optional<Section> sectionFromKey(const std::string& key) {
    for (Section s : kAllSections)
        if (key == keyOf(s))
            return s;
    return std::nullopt;
}

} // namespace cv
