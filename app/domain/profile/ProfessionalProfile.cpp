#include "domain/profile/ProfessionalProfile.h"

#include "domain/common/JsonRead.h"

#include <QJsonArray>

ProfileItem ProfileItem::copyWith(bool isVerified, const std::optional<QString>& newText) const {
    return ProfileItem{id, newText.value_or(text), isVerified};
}

ProfileItem ProfileItem::fromJson(const QJsonObject& object) {
    return ProfileItem{JsonRead::requiredText(object, QStringLiteral("id")),
                       JsonRead::requiredText(object, QStringLiteral("text")),
                       JsonRead::flag(object, QStringLiteral("verified"))};
}

QJsonObject ProfileItem::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("verified"), verified}};
}

ProfessionalProfile::ProfessionalProfile(Sections sections, std::optional<QDateTime> reviewedAt)
    : m_sections(std::move(sections)), m_reviewedAt(std::move(reviewedAt)) {
    // An empty list and an absent section mean the same; keeping only one form keeps == honest.
    std::erase_if(m_sections, [](const auto& entry) { return entry.second.isEmpty(); });
}

const ProfessionalProfile& ProfessionalProfile::empty() {
    static const ProfessionalProfile profile;
    return profile;
}

ProfessionalProfile ProfessionalProfile::fromJson(const QJsonObject& sections,
                                                  std::optional<QDateTime> reviewedAt) {
    Sections read;
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        const std::optional<ProfileSection> section = ProfileSections::fromKey(it.key());
        if (!section || !it.value().isArray())
            continue;
        QList<ProfileItem> items;
        for (const QJsonValue& element : it.value().toArray()) {
            if (!element.isObject())
                throw ReadError(QStringLiteral("profile item is not an object"));
            items << ProfileItem::fromJson(element.toObject());
        }
        read[*section] = items;
    }
    return ProfessionalProfile(std::move(read), std::move(reviewedAt));
}

QJsonObject ProfessionalProfile::toJson() const {
    QJsonObject out;
    for (const auto& [section, items] : m_sections) {
        if (items.isEmpty())
            continue;
        QJsonArray array;
        for (const ProfileItem& item : items)
            array.append(item.toJson());
        out.insert(ProfileSections::key(section), array);
    }
    return out;
}

QList<ProfileItem> ProfessionalProfile::items(ProfileSection section) const {
    const auto found = m_sections.find(section);
    return found == m_sections.end() ? QList<ProfileItem>() : found->second;
}

ProfessionalProfile ProfessionalProfile::with(ProfileSection section, QList<ProfileItem> items) const {
    Sections sections = m_sections;
    sections[section] = std::move(items);
    return ProfessionalProfile(std::move(sections), m_reviewedAt);
}

ProfessionalProfile ProfessionalProfile::add(ProfileSection section, const QString& text,
                                             const QString& id) const {
    QList<ProfileItem> list = items(section);
    list << ProfileItem{id, text.trimmed(), true};
    return with(section, std::move(list));
}

ProfessionalProfile ProfessionalProfile::remove(ProfileSection section, const QString& id) const {
    QList<ProfileItem> list = items(section);
    list.removeIf([&id](const ProfileItem& item) { return item.id == id; });
    return with(section, std::move(list));
}

ProfessionalProfile ProfessionalProfile::update(ProfileSection section, const ProfileItem& item) const {
    QList<ProfileItem> list = items(section);
    for (ProfileItem& existing : list)
        if (existing.id == item.id)
            existing = item;
    return with(section, std::move(list));
}

ProfessionalProfile ProfessionalProfile::move(ProfileSection from, ProfileSection to,
                                              const QString& id) const {
    const QList<ProfileItem> source = items(from);
    const auto taken =
        std::find_if(source.begin(), source.end(), [&id](const ProfileItem& i) { return i.id == id; });
    if (taken == source.end())
        return *this;
    const ProfileItem item = *taken;
    ProfessionalProfile moved = remove(from, id);
    QList<ProfileItem> target = moved.items(to);
    target << item;
    return moved.with(to, std::move(target));
}

ProfessionalProfile ProfessionalProfile::verifyAll(ProfileSection section) const {
    QList<ProfileItem> list = items(section);
    for (ProfileItem& item : list)
        item.verified = true;
    return with(section, std::move(list));
}

int ProfessionalProfile::verifiedCount() const {
    int count = 0;
    for (const auto& [section, items] : m_sections)
        for (const ProfileItem& item : items)
            count += item.verified ? 1 : 0;
    return count;
}

int ProfessionalProfile::itemCount() const {
    int count = 0;
    for (const auto& [section, items] : m_sections)
        count += static_cast<int>(items.size());
    return count;
}
