#include "domain/practice/PracticeRecords.h"

#include "domain/common/JsonRead.h"

#include <QJsonArray>

namespace {

QString k(const char* key) {
    return QString::fromLatin1(key);
}

// Practice answers: the texts of a list, unchanged; anything else dropped; a non-list is empty.
QStringList listRuleA(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& element : value.toArray())
        if (element.isString())
            texts << element.toString();
    return texts;
}

// Interview reports: as rule A, but blank texts are dropped too (kept untrimmed otherwise).
QStringList listRuleB(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& element : value.toArray())
        if (element.isString() && !element.toString().trimmed().isEmpty())
            texts << element.toString();
    return texts;
}

std::optional<QDateTime> localTime(const QJsonObject& object, const QString& key) {
    const std::optional<QDateTime> when = JsonRead::dateTime(object, key);
    return when ? std::optional<QDateTime>(when->toLocalTime()) : std::nullopt;
}

} // namespace

PracticeStart PracticeStart::fromJson(const QJsonObject& reply) {
    PracticeStart start;
    start.sessionId = JsonRead::requiredText(reply, k("session_id"));
    start.interviewQuestionId = JsonRead::requiredText(reply, k("interview_question_id"));
    start.questionText = JsonRead::requiredText(reply, k("question_text"));
    start.questionFormat = JsonRead::optionalText(reply, k("question_format"));
    start.persona = JsonRead::textOr(reply, k("persona"), k("interviewer"));
    start.number = JsonRead::countOr(reply, k("number"), 1);
    start.total = JsonRead::countOr(reply, k("total"), 1);
    return start;
}

int PracticeStart::targetSeconds() const {
    return questionFormat == k("scenario") ? 180 : 120;
}

QString personaLabel(const QString& persona) {
    if (persona == k("medical_director"))
        return k("Medical Director");
    if (persona == k("clinical_director"))
        return k("Clinical Director");
    if (persona == k("lay_member"))
        return k("Lay member");
    return k("Interviewer");
}

Assessment Assessment::fromJson(const QJsonObject& reply) {
    const QJsonValue inner = reply.value(k("assessment"));
    if (!inner.isObject())
        throw ReadError(k("'assessment' is not an object"));
    const QJsonObject a = inner.toObject();
    Assessment assessment;
    const QJsonValue score = a.value(k("score"));
    if (!score.isDouble())
        throw ReadError(k("'score' is not a number"));
    assessment.score = score.toDouble();
    assessment.scaleMax = JsonRead::countOr(a, k("scale_max"), 5);
    assessment.strengths = listRuleA(a.value(k("strengths")));
    assessment.weaknesses = listRuleA(a.value(k("weaknesses")));
    assessment.missingElements = listRuleA(a.value(k("missing_elements")));
    const std::optional<QString> improved = JsonRead::optionalText(a, k("improved_answer"));
    if (improved && !improved->trimmed().isEmpty())
        assessment.improvedAnswer = improved;
    assessment.ruleBased = a.value(k("method")) == QJsonValue(k("rule_based"));
    assessment.memoryAid = MemoryAid::tryParse(a.value(k("memory_aid")));
    return assessment;
}

TurnResult TurnResult::fromJson(const QJsonObject& reply) {
    TurnResult result{Feedback{}, std::nullopt, false};
    const QJsonValue received = reply.value(k("received_answer"));
    if (received.isString() && !received.toString().trimmed().isEmpty())
        result.receivedAnswer = received.toString();
    result.followUpAlreadySkipped = reply.contains(k("received_answer")) && received.isNull();

    const QJsonValue stage = reply.value(k("stage"));
    if (stage == QJsonValue(k("followup"))) {
        result.kind = FollowUp{JsonRead::requiredText(reply, k("interview_question_id")),
                               JsonRead::requiredText(reply, k("question_text"))};
    } else if (stage == QJsonValue(k("next"))) {
        result.kind = NextQuestion{JsonRead::requiredText(reply, k("interview_question_id")),
                                   JsonRead::requiredText(reply, k("question_text")),
                                   JsonRead::textOr(reply, k("persona"), k("interviewer")),
                                   JsonRead::requiredCount(reply, k("number")),
                                   JsonRead::requiredCount(reply, k("total"))};
    } else if (stage == QJsonValue(k("complete"))) {
        result.kind = InterviewComplete{JsonRead::requiredText(reply, k("session_id"))};
    } else {
        result.kind = Feedback{Assessment::fromJson(reply)};
    }
    return result;
}

ReportQuestion ReportQuestion::fromJson(const QJsonObject& object) {
    ReportQuestion q;
    q.number = JsonRead::requiredCount(object, k("number"));
    q.persona = JsonRead::textOr(object, k("persona"), k("interviewer"));
    q.question = JsonRead::textOr(object, k("question"), QString());
    q.answer = JsonRead::optionalText(object, k("answer"));
    q.followup = JsonRead::optionalText(object, k("followup"));
    q.followupAnswer = JsonRead::optionalText(object, k("followup_answer"));
    q.score = JsonRead::optionalReal(object, k("score"));
    q.scaleMax = JsonRead::countOr(object, k("scale_max"), 5);
    q.strengths = listRuleB(object.value(k("strengths")));
    q.weaknesses = listRuleB(object.value(k("weaknesses")));
    q.missingElements = listRuleB(object.value(k("missing_elements")));
    q.improvedAnswer = JsonRead::optionalText(object, k("improved_answer"));
    return q;
}

InterviewReport InterviewReport::fromJson(const QJsonObject& reply) {
    JsonRead::requiredText(reply, k("session_id"));
    InterviewReport report;
    report.mode = JsonRead::textOr(reply, k("mode"), k("individual"));
    report.pathway = JsonRead::textOr(reply, k("pathway"), QString());
    report.overall = JsonRead::optionalReal(reply, k("overall"));
    report.completedAt = localTime(reply, k("completed_at"));
    for (const QJsonObject& c : JsonRead::objectList(reply, k("competencies")))
        report.competencies << CompetencyScore{JsonRead::textOr(c, k("name"), QString()),
                                               JsonRead::optionalReal(c, k("score")).value_or(0.0)};
    for (const QJsonObject& q : JsonRead::objectList(reply, k("questions")))
        report.questions << ReportQuestion::fromJson(q);
    return report;
}

HistoryItem HistoryItem::fromJson(const QJsonObject& object) {
    HistoryItem item;
    item.sessionId = JsonRead::requiredText(object, k("session_id"));
    item.mode = JsonRead::textOr(object, k("mode"), k("individual"));
    item.pathway = JsonRead::textOr(object, k("pathway"), QString());
    item.overall = JsonRead::optionalReal(object, k("overall"));
    item.completedAt = localTime(object, k("completed_at"));
    item.firstQuestion = JsonRead::optionalText(object, k("first_question"));
    return item;
}

QString HistoryItem::title() const {
    if (mode == k("individual") && firstQuestion)
        return *firstQuestion;
    if (mode == k("mock"))
        return k("Full mock interview");
    if (mode == k("panel"))
        return k("Panel interview");
    if (mode == k("advanced"))
        return k("Advanced challenge");
    return k("Practice question");
}
