#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A person-specification criterion the candidate's profile already shows.
struct Strength {
    QString criterion;
    QString evidence;
    friend bool operator==(const Strength&, const Strength&) = default;
};

// A criterion the profile does not show, or shows only in part.
struct Gap {
    QString criterion;
    bool essential = false;
    bool partlyShown = false;
    std::optional<QString> suggestion;
    friend bool operator==(const Gap&, const Gap&) = default;
};

// The comparison of a job's documents with the candidate's confirmed profile.
struct JobAnalysis {
    int essentialTotal = 0;
    int essentialMet = 0;
    int desirableTotal = 0;
    int desirableMet = 0;
    QList<Strength> strengths;
    QList<Gap> gaps;                               // essential first
    QStringList plan;                              // in priority order
    QList<std::pair<QString, QStringList>> duties; // area key -> duties, none empty, reply order
    bool profileConfirmed = false;
    bool markersFound = true;

    static JobAnalysis fromJson(const QJsonObject& object);
    friend bool operator==(const JobAnalysis&, const JobAnalysis&) = default;
};

// One job the candidate is applying for.
struct JobApplication {
    QString id;
    QString jobTitle;
    std::optional<QString> employer;
    QString analysisStatus; // "not_started" when no analysis is current
    std::optional<JobAnalysis> analysis;

    static JobApplication fromJson(const QJsonObject& row);
    friend bool operator==(const JobApplication&, const JobApplication&) = default;
};

// The job description or person specification of a job: a stored file, or pasted text.
struct JobDocument {
    QString kind; // "job_description" or "person_specification"
    std::optional<QString> fileName;
    std::optional<QString> storagePath;

    static JobDocument fromJson(const QJsonObject& row);
    friend bool operator==(const JobDocument&, const JobDocument&) = default;
};

// A question written for one job.
struct TailoredQuestion {
    QString tag;
    QString questionText;

    static TailoredQuestion fromJson(const QJsonObject& row);
    friend bool operator==(const TailoredQuestion&, const TailoredQuestion&) = default;
};
