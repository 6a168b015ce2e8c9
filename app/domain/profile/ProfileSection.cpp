#include "domain/profile/ProfileSection.h"

#include <array>

namespace {

struct Row {
    ProfileSection section;
    const char* key;
    const char* label;
};

// In display order; the labels are UTF-8 (the last holds an em dash).
constexpr std::array<Row, 18> kRows{{
    {ProfileSection::summary, "summary", "Professional summary"},
    {ProfileSection::qualifications, "qualifications", "Qualifications"},
    {ProfileSection::training, "training", "Training"},
    {ProfileSection::careerHistory, "career_history", "Career history"},
    {ProfileSection::clinicalExperience, "clinical_experience", "Clinical experience"},
    {ProfileSection::specialtyExperience, "specialty_experience", "Specialty experience"},
    {ProfileSection::operativeExperience, "operative_experience", "Operative and procedural experience"},
    {ProfileSection::leadership, "leadership", "Leadership and management"},
    {ProfileSection::teaching, "teaching", "Teaching"},
    {ProfileSection::research, "research", "Research"},
    {ProfileSection::publications, "publications", "Publications"},
    {ProfileSection::auditQi, "audit_qi", "Audit and QI"},
    {ProfileSection::courses, "courses", "Courses"},
    {ProfileSection::certifications, "certifications", "Certifications"},
    {ProfileSection::awards, "awards", "Awards"},
    {ProfileSection::serviceDevelopment, "service_development", "Service development"},
    {ProfileSection::skills, "skills", "Additional skills"},
    {ProfileSection::other, "other", "Unsorted \xE2\x80\x94 move or delete"},
}};

const Row& rowOf(ProfileSection section) {
    return kRows[static_cast<std::size_t>(section)];
}

} // namespace

namespace ProfileSections {

const QList<ProfileSection>& all() {
    static const QList<ProfileSection> sections = [] {
        QList<ProfileSection> list;
        for (const Row& row : kRows)
            list << row.section;
        return list;
    }();
    return sections;
}

QString key(ProfileSection section) {
    return QString::fromLatin1(rowOf(section).key);
}

QString label(ProfileSection section) {
    return QString::fromUtf8(rowOf(section).label);
}

std::optional<ProfileSection> fromKey(const QString& key) {
    for (const Row& row : kRows)
        if (key == QLatin1String(row.key))
            return row.section;
    return std::nullopt;
}

} // namespace ProfileSections
