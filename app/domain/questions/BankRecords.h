#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The question bank's records. Each is an immutable value read by fromJson from one decoded JSON
// object; a reading rule broken throws ReadError (domain/common/JsonRead.h).

// One row of `specialties`.
struct Specialty {
    QString code;
    QString name;
    static Specialty fromJson(const QJsonObject& row);
    friend bool operator==(const Specialty&, const Specialty&) = default;
};

// A topic within a category.
struct SubcategorySummary {
    QString code;
    QString name;
    int published = 0;
    static SubcategorySummary fromJson(const QJsonObject& object);
    friend bool operator==(const SubcategorySummary&, const SubcategorySummary&) = default;
};

// One category of the catalogue, with its counts for the chosen pathway and specialty.
struct CategorySummary {
    int number = 0;
    QString code;
    QString name;
    int emphasis = 0;
    QString expectation;
    int published = 0;
    int inReview = 0;
    int personal = 0;
    QList<SubcategorySummary> subcategories;
    static CategorySummary fromJson(const QJsonObject& object);
    friend bool operator==(const CategorySummary&, const CategorySummary&) = default;
};

// One question of a list.
struct QuestionSummary {
    QString id;
    QString code;
    QString questionText;
    QString questionFormat;
    int difficulty = 0;
    bool isAdvanced = false;
    std::optional<QString> subcategoryName;
    bool specialtySpecific = false;
    static QuestionSummary fromJson(const QJsonObject& object);
    friend bool operator==(const QuestionSummary&, const QuestionSummary&) = default;
};

struct Followup {
    QString text;
    std::optional<QString> trigger;
    friend bool operator==(const Followup&, const Followup&) = default;
};

struct Reference {
    QString title;
    QString url;
    friend bool operator==(const Reference&, const Reference&) = default;
};

// The detail of one question: its summary and what a strong answer covers.
struct QuestionDetail {
    QuestionSummary summary;
    std::optional<QString> guidance;
    QStringList expectedElements;
    QStringList commonMistakes;
    QList<Followup> followups;
    QList<Reference> references;
    QStringList competencies;
    QStringList specialties;
    QString categoryName;
    std::optional<QDateTime> reviewDueAt;
    static QuestionDetail fromJson(const QJsonObject& object);
};

// One of the candidate's personal questions with its answer plan, if any.
struct PersonalQuestion {
    QString id;
    QString questionText;
    bool fromUsp = false;
    std::optional<QString> answerPlan;
    static PersonalQuestion fromJson(const QJsonObject& row);
    friend bool operator==(const PersonalQuestion&, const PersonalQuestion&) = default;
};

enum class ModelAnswerAccess { ok, notAvailable };

struct ModelAnswer {
    ModelAnswerAccess access = ModelAnswerAccess::notAvailable;
    std::optional<QString> answer;
    std::optional<QString> structure;
    static ModelAnswer fromJson(const QJsonObject& object);
};
