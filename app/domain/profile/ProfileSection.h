#pragma once

#include <QList>
#include <QString>
#include <optional>

// The eighteen sections of a professional profile, in the order they are shown.
enum class ProfileSection {
    summary,
    qualifications,
    training,
    careerHistory,
    clinicalExperience,
    specialtyExperience,
    operativeExperience,
    leadership,
    teaching,
    research,
    publications,
    auditQi,
    courses,
    certifications,
    awards,
    serviceDevelopment,
    skills,
    other,
};

namespace ProfileSections {
// Every section, in display order.
const QList<ProfileSection>& all();
// The key of the section in stored JSON ("career_history").
QString key(ProfileSection section);
// What the candidate reads ("Career history").
QString label(ProfileSection section);
std::optional<ProfileSection> fromKey(const QString& key);
} // namespace ProfileSections
