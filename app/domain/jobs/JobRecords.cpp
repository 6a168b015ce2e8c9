/*
 * Turns job replies into job records using the JsonRead rules plus a few local readers.
 * JobApplication::fromJson reads a row, checks some fields it does not keep, and hands an analysis
 * object to JobAnalysis::fromJson. That function gathers counts, a plan sorted by priority, duties
 * grouped by area, strengths, and gaps with the essential ones first. Any broken field throws
 * ReadError and fails the whole row.
 */
#include "domain/jobs/JobRecords.h"

#include "domain/common/JsonRead.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace {

// Null or missing reads as 0; the cast drops any fraction toward zero, as JsonRead::count does.
int countOf(const QJsonObject& counts, const char* key) {
    const QJsonValue value = counts.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw ReadError(QStringLiteral("a count is not a number"));
    return static_cast<int>(value.toDouble());
}

// Every item must carry a numeric priority and a text. stable_sort orders by ascending priority
// and keeps reply order for ties: items with priorities 2, 1, 2 and texts A, B, C give B, A, C.
QStringList planOf(const QJsonObject& object) {
    QList<std::pair<double, QString>> items;
    for (const QJsonObject& item : JsonRead::objectList(object, QStringLiteral("plan"))) {
        const std::optional<double> priority = JsonRead::optionalReal(item, QStringLiteral("priority"));
        if (!priority)
            throw ReadError(QStringLiteral("a plan item has no priority"));
        items.append({*priority, JsonRead::requiredText(item, QStringLiteral("text"))});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList plan;
    for (const auto& item : items)
        plan << item.second;
    return plan;
}

// A missing or non-object duties value gives no areas rather than an error. Each area goes through
// textList, so an area that is not a list throws, while an empty or null area is left out.
QList<std::pair<QString, QStringList>> dutiesOf(const QJsonObject& object) {
    QList<std::pair<QString, QStringList>> duties;
    const QJsonValue value = object.value(QStringLiteral("duties"));
    if (!value.isObject())
        return duties;
    const QJsonObject areas = value.toObject();
    for (auto it = areas.begin(); it != areas.end(); ++it) {
        const QStringList list = JsonRead::textList(areas, it.key());
        if (!list.isEmpty())
            duties.append({it.key(), list});
    }
    return duties;
}

} // namespace

JobAnalysis JobAnalysis::fromJson(const QJsonObject& object) {
    JobAnalysis analysis;
    const QJsonValue counts = object.value(QStringLiteral("counts"));
    // A missing or non-object counts value leaves all four counts at 0.
    if (counts.isObject()) {
        const QJsonObject c = counts.toObject();
        analysis.essentialTotal = countOf(c, "essential_total");
        analysis.essentialMet = countOf(c, "essential_met");
        analysis.desirableTotal = countOf(c, "desirable_total");
        analysis.desirableMet = countOf(c, "desirable_met");
    }
    analysis.plan = planOf(object);
    analysis.duties = dutiesOf(object);
    for (const QJsonObject& s : JsonRead::objectList(object, QStringLiteral("strengths")))
        analysis.strengths << Strength{JsonRead::requiredText(s, QStringLiteral("criterion")),
                                       JsonRead::requiredText(s, QStringLiteral("evidence"))};
    // type and status are compared with exact texts, so any other value, a missing one included,
    // reads as false instead of throwing.
    for (const QJsonObject& g : JsonRead::objectList(object, QStringLiteral("gaps")))
        analysis.gaps << Gap{JsonRead::requiredText(g, QStringLiteral("criterion")),
                             g.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("essential")),
                             g.value(QStringLiteral("status")) ==
                                 QJsonValue(QStringLiteral("partially_evidenced")),
                             JsonRead::optionalText(g, QStringLiteral("suggestion"))};
    // stable_partition moves essential gaps to the front and keeps reply order within each group.
    std::stable_partition(analysis.gaps.begin(), analysis.gaps.end(),
                          [](const Gap& gap) { return gap.essential; });
    // profile_confirmed is true only for a JSON true, while markers_found is false only for a JSON
    // false, so a missing key gives false and true respectively.
    analysis.profileConfirmed = object.value(QStringLiteral("profile_confirmed")) == QJsonValue(true);
    analysis.markersFound = object.value(QStringLiteral("markers_found")) != QJsonValue(false);
    return analysis;
}

JobApplication JobApplication::fromJson(const QJsonObject& row) {
    JobApplication job;
    job.id = JsonRead::requiredText(row, QStringLiteral("id"));
    job.jobTitle = JsonRead::requiredText(row, QStringLiteral("job_title"));
    job.employer = JsonRead::optionalText(row, QStringLiteral("employer"));
    // These two codes are read only to check their type: a value that is not a text throws, and
    // the result is dropped.
    JsonRead::optionalText(row, QStringLiteral("pathway_code"));
    JsonRead::optionalText(row, QStringLiteral("specialty_code"));
    job.analysisStatus = JsonRead::requiredText(row, QStringLiteral("analysis_status"));
    // analysed_at is not kept either, but when present it must parse as an ISO date-time, with or
    // without milliseconds, or the row fails.
    if (const std::optional<QString> at = JsonRead::optionalText(row, QStringLiteral("analysed_at"))) {
        if (!QDateTime::fromString(*at, Qt::ISODateWithMs).isValid() &&
            !QDateTime::fromString(*at, Qt::ISODate).isValid())
            throw ReadError(QStringLiteral("analysed_at is not a date-time"));
    }
    // An object is parsed; null or missing leaves analysis empty; any other type throws.
    const QJsonValue analysis = row.value(QStringLiteral("analysis"));
    if (analysis.isObject())
        job.analysis = JobAnalysis::fromJson(analysis.toObject());
    else if (!analysis.isNull() && !analysis.isUndefined())
        throw ReadError(QStringLiteral("analysis is not an object"));
    return job;
}

JobDocument JobDocument::fromJson(const QJsonObject& row) {
    // The id must be a text, but it is not stored in the document.
    JsonRead::requiredText(row, QStringLiteral("id"));
    return JobDocument{JsonRead::requiredText(row, QStringLiteral("kind")),
                       JsonRead::optionalText(row, QStringLiteral("file_name")),
                       JsonRead::optionalText(row, QStringLiteral("storage_path"))};
}

TailoredQuestion TailoredQuestion::fromJson(const QJsonObject& row) {
    return TailoredQuestion{JsonRead::requiredText(row, QStringLiteral("tag")),
                            JsonRead::requiredText(row, QStringLiteral("question_text"))};
}
