#pragma once

#include "domain/practice/FullInterview.h"
#include "domain/questions/MemoryAid.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The records of a practice session, each read by fromJson from one decoded reply object; a
// required value missing or of the wrong type throws ReadError.

// The first question of a new single-question practice or full interview.
struct PracticeStart {
    QString sessionId;
    QString interviewQuestionId;
    QString questionText;
    std::optional<QString> questionFormat;
    QString persona = QStringLiteral("interviewer");
    int number = 1;
    int total = 1;

    static PracticeStart fromJson(const QJsonObject& reply);
    // The spoken length the candidate is guided towards: longer for a scenario.
    int targetSeconds() const;
};

// "Interviewer", "Medical Director", "Clinical Director", "Lay member"; unknown values read as
// "Interviewer".
QString personaLabel(const QString& persona);

// The assessment of one answer.
struct Assessment {
    double score = 0;
    int scaleMax = 5;
    QStringList strengths;
    QStringList weaknesses;
    QStringList missingElements;
    std::optional<QString> improvedAnswer;
    bool ruleBased = false;
    std::optional<MemoryAid> memoryAid;

    // Reads the reply's "assessment" member, which must be an object.
    static Assessment fromJson(const QJsonObject& reply);
    Rating rating() const { return ratingFor(scaleMax, score); }
};

// What one turn returned: a follow-up, the next question, the end of a full interview, or the
// feedback of a single question.
struct FollowUp {
    QString interviewQuestionId;
    QString questionText;
};
struct NextQuestion {
    QString interviewQuestionId;
    QString questionText;
    QString persona;
    int number = 0;
    int total = 0;
};
struct InterviewComplete {
    QString sessionId;
};
struct Feedback {
    Assessment assessment;
};

struct TurnResult {
    std::variant<FollowUp, NextQuestion, InterviewComplete, Feedback> kind;
    // The server already held an answer for this turn and used it instead of the one just sent.
    std::optional<QString> receivedAnswer;
    // The follow-up this answer was meant for had already been skipped.
    bool followUpAlreadySkipped = false;

    static TurnResult fromJson(const QJsonObject& reply);
};

struct CompetencyScore {
    QString name;
    double score = 0; // percent
};

struct ReportQuestion {
    int number = 0;
    QString persona = QStringLiteral("interviewer");
    QString question;
    std::optional<QString> answer;
    std::optional<QString> followup;
    std::optional<QString> followupAnswer;
    std::optional<double> score;
    int scaleMax = 5;
    QStringList strengths;
    QStringList weaknesses;
    QStringList missingElements;
    std::optional<QString> improvedAnswer;

    static ReportQuestion fromJson(const QJsonObject& object);
};

struct InterviewReport {
    QString mode = QStringLiteral("individual");
    QString pathway;
    std::optional<double> overall;
    std::optional<QDateTime> completedAt; // local time
    QList<CompetencyScore> competencies;
    QList<ReportQuestion> questions;

    static InterviewReport fromJson(const QJsonObject& reply);
};

// One finished session in the history.
struct HistoryItem {
    QString sessionId;
    QString mode = QStringLiteral("individual");
    QString pathway;
    std::optional<double> overall;
    std::optional<QDateTime> completedAt;
    std::optional<QString> firstQuestion;

    static HistoryItem fromJson(const QJsonObject& object);
    QString title() const;
};
