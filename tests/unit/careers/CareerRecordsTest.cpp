/*
 * Tests the JSON readers for USP rows and job records, the UspDomains lookup tables, and the
 * sortAccepted and topFiveIds ordering helpers. json() parses literal text into an object, and
 * usp() and idsOf() build and sum up lists. Each test pairs lenient defaults for absent or wrongly
 * typed optional fields with ReadError for required fields that are missing or malformed.
 */
#include "domain/common/JsonRead.h"
#include "domain/jobs/JobRecords.h"
#include "domain/usp/Usp.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// If the text is not a valid JSON object, QJsonDocument yields an empty object, so a typo in a
// fixture reads as {} instead of failing here.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The statement and the "cv" source are fixed, so the cases differ only in id, status and
// priority.
Usp usp(const char* id, UspStatus status, std::optional<int> priority = std::nullopt) {
    Usp u;
    u.id = QString::fromLatin1(id);
    u.status = status;
    u.priority = priority;
    u.statement = u"I led the sepsis audit"_s;
    u.source = u"cv"_s;
    return u;
}

QStringList idsOf(const QList<Usp>& list) {
    QStringList ids;
    for (const Usp& u : list)
        ids << u.id;
    return ids;
}

} // namespace

TEST(Usp, ReadsRowsAndRefusesAnUnknownStatus) {
    const Usp read = Usp::fromJson(json(R"({"id":"u1","domain":"audit_qi","statement":"I led an audit",
        "evidence":null,"source":"cv","status":"suggested","priority":2.0})"));
    EXPECT_EQ(read.domain, UspDomain::auditQi);
    // The JSON number 2.0 is read as the integer priority 2.
    EXPECT_EQ(read.priority, 2);
    EXPECT_FALSE(read.evidence.has_value());
    EXPECT_TRUE(read.fromCv());
    // An unknown domain falls back to clinicalExpertise, while an unknown status throws ReadError.
    EXPECT_EQ(
        Usp::fromJson(json(R"({"id":"u","domain":"astrology","statement":"s","source":"candidate_confirmed",
        "status":"accepted"})"))
            .domain,
        UspDomain::clinicalExpertise);
    EXPECT_THROW(Usp::fromJson(json(
                     R"({"id":"u","domain":"audit_qi","statement":"s","source":"cv","status":"maybe"})")),
                 ReadError);
    EXPECT_EQ(UspDomains::key(UspDomain::achievements), u"professional_achievements"_s);
    EXPECT_EQ(UspDomains::label(UspDomain::auditQi), u"Audit and QI"_s);
    EXPECT_EQ(UspDomains::all().size(), 12);
}

TEST(Usp, TopFiveOrderComesFromPriorityThenListOrder) {
    const QList<Usp> all{usp("a", UspStatus::accepted),    usp("s", UspStatus::suggested),
                         usp("b", UspStatus::accepted, 2), usp("c", UspStatus::accepted, 1),
                         usp("r", UspStatus::rejected, 3), usp("d", UspStatus::accepted)};
    // Only accepted entries are kept. Those with a priority come first in ascending order (c at 1,
    // b at 2), then the rest in list order (a, d); suggested and rejected entries are dropped,
    // even with priority 3.
    EXPECT_EQ(idsOf(sortAccepted(all)), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"d"_s}));

    QList<Usp> many;
    for (const char* id : {"1", "2", "2", "s", "3", "4", "5", "6"})
        many << usp(id, QByteArray(id) == "s" ? UspStatus::suggested : UspStatus::accepted);
    // The duplicate "2" counts once and the suggested "s" is skipped, so the first five distinct
    // accepted ids remain and "6" falls off.
    EXPECT_EQ(topFiveIds(many), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

TEST(JobAnalysis, ReadsCountsPlanGapsAndDutiesByTheirRules) {
    const JobAnalysis a = JobAnalysis::fromJson(json(R"({
        "counts": {"essential_total": 3.9, "essential_met": 2},
        "plan": [{"priority": 2, "text": "second"}, {"priority": 1, "text": "first"}, {"priority": 2, "text": "third"}],
        "gaps": [{"criterion": "d1", "type": "desirable"}, {"criterion": "e1", "type": "essential",
                  "status": "partially_evidenced", "suggestion": "Do X"}, {"criterion": "d2"}],
        "duties": {"clinical": ["Ward rounds"], "management": []},
        "strengths": [{"criterion": "MRCP", "evidence": "MRCP (UK) 2024"}],
        "profile_confirmed": true})"));
    // 3.9 is truncated to 3, and a count that is absent reads as 0.
    EXPECT_EQ(a.essentialTotal, 3);
    EXPECT_EQ(a.essentialMet, 2);
    EXPECT_EQ(a.desirableTotal, 0);
    // Plan entries are sorted by priority and keep their input order among equals, so "second"
    // stays ahead of "third".
    EXPECT_EQ(a.plan, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    ASSERT_EQ(a.gaps.size(), 3);
    // Essential gaps move ahead of the others: e1 comes first, then d1 and the untyped d2 in input
    // order.
    EXPECT_EQ(a.gaps[0], (Gap{u"e1"_s, true, true, u"Do X"_s}));
    EXPECT_EQ(a.gaps[1].criterion, u"d1"_s);
    EXPECT_EQ(a.gaps[2].criterion, u"d2"_s);
    // The empty management list is dropped, which leaves only the clinical duties.
    ASSERT_EQ(a.duties.size(), 1);
    EXPECT_EQ(a.duties[0].first, u"clinical"_s);
    EXPECT_TRUE(a.profileConfirmed);
    // markersFound is true when the field is absent.
    EXPECT_TRUE(a.markersFound);

    const JobAnalysis bare =
        JobAnalysis::fromJson(json(R"({"markers_found": false, "profile_confirmed": "yes",
        "duties": ["not", "an", "object"]})"));
    EXPECT_EQ(bare.essentialTotal + bare.desirableMet, 0);
    EXPECT_FALSE(bare.markersFound);
    // A non-boolean profile_confirmed reads as false, and duties that are not an object read as
    // empty.
    EXPECT_FALSE(bare.profileConfirmed);
    EXPECT_TRUE(bare.duties.isEmpty());

    // A plan entry needs a priority, a strength needs evidence and a gap needs a criterion; each
    // missing field throws.
    for (const char* bad : {R"({"plan": [{"text": "no priority"}]})",
                            R"({"strengths": [{"criterion": "c"}]})", R"({"gaps": [{"type": "essential"}]})"})
        EXPECT_THROW(JobAnalysis::fromJson(json(bad)), ReadError) << bad;
}

TEST(JobApplication, ReadsRowsWithOrWithoutAnAnalysis) {
    const JobApplication job = JobApplication::fromJson(json(R"({"id":"j1","job_title":"ST3 Cardiology",
        "employer":null,"pathway_code":"st3","specialty_code":null,"analysis_status":"not_started",
        "analysis":null,"analysed_at":null})"));
    // Null optional fields become empty optionals, while an analysis of {} still counts as
    // present.
    EXPECT_EQ(job.jobTitle, u"ST3 Cardiology"_s);
    EXPECT_FALSE(job.employer.has_value());
    EXPECT_FALSE(job.analysis.has_value());
    EXPECT_TRUE(JobApplication::fromJson(json(R"({"id":"j","job_title":"t","analysis_status":"done",
        "analysis":{},"analysed_at":"2026-12-01T10:00:00Z"})"))
                    .analysis.has_value());
    // A missing job_title, an unparsable analysed_at or a non-object analysis throws ReadError.
    for (const char* bad : {R"({"id":"j","analysis_status":"done"})",
                            R"({"id":"j","job_title":"t","analysis_status":"done","analysed_at":"soon"})",
                            R"({"id":"j","job_title":"t","analysis_status":"done","analysis":"text"})"})
        EXPECT_THROW(JobApplication::fromJson(json(bad)), ReadError) << bad;
    EXPECT_EQ(JobDocument::fromJson(json(R"({"id":"d","kind":"person_specification","file_name":null,
        "storage_path":null})"))
                  .kind,
              u"person_specification"_s);
    // A JobDocument without an id throws, while null file_name and storage_path are accepted.
    EXPECT_THROW(JobDocument::fromJson(json(R"({"kind":"job_description"})")), ReadError);
}
