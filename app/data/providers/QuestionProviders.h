#pragma once

#include "core/container/Container.h"
#include "domain/questions/BankRecords.h"

#include <QList>
#include <QString>
#include <optional>
#include <tuple>

class QuestionRepository;

// A catalogue is asked for one pathway and one specialty (none: all specialties).
struct CatalogueKey {
    QString pathway;
    std::optional<QString> specialty;
    friend bool operator==(const CatalogueKey&, const CatalogueKey&) = default;
    friend bool operator<(const CatalogueKey& a, const CatalogueKey& b) {
        return std::tie(a.pathway, a.specialty) < std::tie(b.pathway, b.specialty);
    }
};

// A question list is asked for one category under the chosen filters.
struct QuestionsKey {
    int category = 1;
    std::optional<QString> format;
    QString pathway;
    std::optional<QString> specialty;
    std::optional<QString> subcategory;
    friend bool operator==(const QuestionsKey&, const QuestionsKey&) = default;
    friend bool operator<(const QuestionsKey& a, const QuestionsKey& b) {
        return std::tie(a.category, a.format, a.pathway, a.specialty, a.subcategory) <
               std::tie(b.category, b.format, b.pathway, b.specialty, b.subcategory);
    }
};

extern const Provider<QuestionRepository> questionRepositoryProvider;
// Keyed entries: dropped as soon as no screen watches their key.
extern const AsyncFamily<CatalogueKey, QList<CategorySummary>> catalogueProvider;
extern const AsyncFamily<QuestionsKey, QList<QuestionSummary>> questionsProvider;
extern const AsyncFamily<int, QList<PersonalQuestion>> personalProvider;
extern const AsyncFamily<QString, std::optional<QuestionDetail>> detailProvider;
extern const AsyncFamily<QString, ModelAnswer> modelAnswerProvider;
// Loaded once and kept; invalidate reloads.
extern const AsyncProvider<QList<Specialty>> specialtiesProvider;
