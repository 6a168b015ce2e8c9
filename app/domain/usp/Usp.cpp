#include "domain/usp/Usp.h"

#include "domain/common/JsonRead.h"

#include <algorithm>
#include <array>

namespace {

struct Row {
    UspDomain domain;
    const char* key;
    const char* label;
};

constexpr std::array<Row, 12> kRows{{
    {UspDomain::clinicalExpertise, "clinical_expertise", "Clinical expertise"},
    {UspDomain::specialtyExperience, "specialty_experience", "Specialty experience"},
    {UspDomain::leadership, "leadership", "Leadership"},
    {UspDomain::management, "management", "Management"},
    {UspDomain::teaching, "teaching", "Teaching"},
    {UspDomain::research, "research", "Research"},
    {UspDomain::auditQi, "audit_qi", "Audit and QI"},
    {UspDomain::governance, "governance", "Governance"},
    {UspDomain::serviceDevelopment, "service_development", "Service development"},
    {UspDomain::qualifications, "qualifications", "Qualifications"},
    {UspDomain::communication, "communication", "Communication"},
    {UspDomain::achievements, "professional_achievements", "Professional achievements"},
}};

} // namespace

namespace UspDomains {

const QList<UspDomain>& all() {
    static const QList<UspDomain> domains = [] {
        QList<UspDomain> list;
        for (const Row& row : kRows)
            list << row.domain;
        return list;
    }();
    return domains;
}

QString key(UspDomain domain) {
    return QString::fromLatin1(kRows[static_cast<std::size_t>(domain)].key);
}

QString label(UspDomain domain) {
    return QString::fromLatin1(kRows[static_cast<std::size_t>(domain)].label);
}

UspDomain fromWire(const QString& text) {
    for (const Row& row : kRows)
        if (text == QLatin1String(row.key))
            return row.domain;
    return UspDomain::clinicalExpertise;
}

} // namespace UspDomains

QString uspStatusName(UspStatus status) {
    switch (status) {
    case UspStatus::suggested:
        return QStringLiteral("suggested");
    case UspStatus::accepted:
        return QStringLiteral("accepted");
    case UspStatus::rejected:
        return QStringLiteral("rejected");
    }
    return QStringLiteral("accepted");
}

Usp Usp::fromJson(const QJsonObject& row) {
    Usp usp;
    usp.id = JsonRead::requiredText(row, QStringLiteral("id"));
    usp.domain = UspDomains::fromWire(JsonRead::requiredText(row, QStringLiteral("domain")));
    usp.statement = JsonRead::requiredText(row, QStringLiteral("statement"));
    usp.evidence = JsonRead::optionalText(row, QStringLiteral("evidence"));
    usp.source = JsonRead::requiredText(row, QStringLiteral("source"));
    const QString status = JsonRead::requiredText(row, QStringLiteral("status"));
    if (status == QLatin1String("suggested"))
        usp.status = UspStatus::suggested;
    else if (status == QLatin1String("accepted"))
        usp.status = UspStatus::accepted;
    else if (status == QLatin1String("rejected"))
        usp.status = UspStatus::rejected;
    else
        throw ReadError(QStringLiteral("unknown USP status"));
    if (const std::optional<double> priority = JsonRead::optionalReal(row, QStringLiteral("priority")))
        usp.priority = static_cast<int>(*priority);
    return usp;
}

QList<Usp> sortAccepted(const QList<Usp>& all) {
    QList<Usp> ranked;
    QList<Usp> others;
    for (const Usp& usp : all) {
        if (usp.status != UspStatus::accepted)
            continue;
        (usp.priority ? ranked : others) << usp;
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Usp& a, const Usp& b) { return *a.priority < *b.priority; });
    return ranked + others;
}

QStringList topFiveIds(const QList<Usp>& ordered) {
    QStringList ids;
    for (const Usp& usp : ordered) {
        if (usp.status != UspStatus::accepted || ids.contains(usp.id))
            continue;
        ids << usp.id;
        if (ids.size() == Usp::topFiveSize)
            break;
    }
    return ids;
}
