#pragma once

#include "domain/profile/ProfileSection.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <map>
#include <optional>

// One line of a profile section, as the candidate sees it.
struct ProfileItem {
    QString id;
    QString text;
    bool verified = false; // confirmed by the candidate

    // The same item confirmed or not, with new text when given; the id never changes.
    ProfileItem copyWith(bool verified, const std::optional<QString>& text = std::nullopt) const;
    // Requires "id" and "text" as texts; "verified" is true only for the JSON literal true.
    static ProfileItem fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    friend bool operator==(const ProfileItem&, const ProfileItem&) = default;
};

// A candidate's professional profile: items per section, and when it was last confirmed. A value:
// every change returns a new profile with the same reviewedAt.
class ProfessionalProfile {
  public:
    using Sections = std::map<ProfileSection, QList<ProfileItem>>;

    ProfessionalProfile() = default;
    ProfessionalProfile(Sections sections, std::optional<QDateTime> reviewedAt);
    static const ProfessionalProfile& empty();

    // Sections under unknown keys and values that are not arrays are skipped; an element that is
    // not an object (or an item without its id or text) throws ReadError.
    static ProfessionalProfile fromJson(const QJsonObject& sections, std::optional<QDateTime> reviewedAt);
    // One key per section with items, in display order, each an array of its items.
    QJsonObject toJson() const;

    const std::optional<QDateTime>& reviewedAt() const { return m_reviewedAt; }
    QList<ProfileItem> items(ProfileSection section) const;

    ProfessionalProfile add(ProfileSection section, const QString& text, const QString& id) const;
    ProfessionalProfile remove(ProfileSection section, const QString& id) const;
    ProfessionalProfile update(ProfileSection section, const ProfileItem& item) const;
    // Takes the first item with `id` out of `from` (with any others of that id) and appends it to
    // `to` as it is. Unchanged when `from` holds no such item.
    ProfessionalProfile move(ProfileSection from, ProfileSection to, const QString& id) const;
    ProfessionalProfile verifyAll(ProfileSection section) const;

    int verifiedCount() const;
    int itemCount() const;

    friend bool operator==(const ProfessionalProfile&, const ProfessionalProfile&) = default;

  private:
    ProfessionalProfile with(ProfileSection section, QList<ProfileItem> items) const;
    Sections m_sections;
    std::optional<QDateTime> m_reviewedAt;
};
