#pragma once
#include <array>
#include <optional>
#include <string>

namespace cv {

// The eighteen sections of a professional profile, in the order they are shown.
enum class Section {
    Summary,
    Qualifications,
    Training,
    CareerHistory,
    ClinicalExperience,
    SpecialtyExperience,
    OperativeExperience,
    Leadership,
    Teaching,
    Research,
    Publications,
    AuditQi,
    Courses,
    Certifications,
    Awards,
    ServiceDevelopment,
    Skills,
    Other,
};

constexpr std::size_t kSectionCount = 18;

constexpr std::array<Section, kSectionCount> kAllSections{Section::Summary,
                                                          Section::Qualifications,
                                                          Section::Training,
                                                          Section::CareerHistory,
                                                          Section::ClinicalExperience,
                                                          Section::SpecialtyExperience,
                                                          Section::OperativeExperience,
                                                          Section::Leadership,
                                                          Section::Teaching,
                                                          Section::Research,
                                                          Section::Publications,
                                                          Section::AuditQi,
                                                          Section::Courses,
                                                          Section::Certifications,
                                                          Section::Awards,
                                                          Section::ServiceDevelopment,
                                                          Section::Skills,
                                                          Section::Other};

// The key under which the section is stored ("career_history").
const char* keyOf(Section section);
std::optional<Section> sectionFromKey(const std::string& key);

} // namespace cv
