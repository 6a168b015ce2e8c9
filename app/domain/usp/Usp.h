#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The twelve areas a USP belongs to, in the order the editor offers them.
enum class UspDomain {
    clinicalExpertise,
    specialtyExperience,
    leadership,
    management,
    teaching,
    research,
    auditQi,
    governance,
    serviceDevelopment,
    qualifications,
    communication,
    achievements,
};

namespace UspDomains {
const QList<UspDomain>& all();
QString key(UspDomain domain);
QString label(UspDomain domain);
// An unknown key reads as clinical expertise: a USP is never lost over its area.
UspDomain fromWire(const QString& key);
} // namespace UspDomains

enum class UspStatus { suggested, accepted, rejected };

QString uspStatusName(UspStatus status);

// One of the candidate's unique selling points.
struct Usp {
    static constexpr int minStatement = 5;
    static constexpr int maxStatement = 300;
    static constexpr int topFiveSize = 5;

    QString id;
    UspDomain domain = UspDomain::clinicalExpertise;
    QString statement;
    std::optional<QString> evidence;
    QString source;
    UspStatus status = UspStatus::accepted;
    std::optional<int> priority;

    bool fromCv() const { return source == QLatin1String("cv"); }
    // A status that is none of the three names throws ReadError.
    static Usp fromJson(const QJsonObject& row);
    friend bool operator==(const Usp&, const Usp&) = default;
};

// The accepted USPs: those ranked, by rank, then the others in list order.
QList<Usp> sortAccepted(const QList<Usp>& all);
// The ids of the accepted USPs in order, each once, at most five.
QStringList topFiveIds(const QList<Usp>& ordered);
