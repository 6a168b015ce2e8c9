#pragma once

#include "domain/questions/BankRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class BackendClient;

// The question bank: catalogue, question lists, details, model answers and the candidate's own
// questions. Every operation fails only with an AppFailure.
class QuestionRepository {
  public:
    explicit QuestionRepository(std::shared_ptr<BackendClient> client);

    QCoro::Task<QList<CategorySummary>> catalogue(QString pathway, std::optional<QString> specialty);
    QCoro::Task<QList<QuestionSummary>> list(QString pathway, int category, std::optional<QString> format,
                                             std::optional<QString> specialty,
                                             std::optional<QString> subcategory);
    // None when no such question is available to the candidate.
    QCoro::Task<std::optional<QuestionDetail>> detail(QString id);
    QCoro::Task<ModelAnswer> modelAnswer(QString questionId);
    QCoro::Task<QList<PersonalQuestion>> personal(int category);
    // Has the server write the candidate's personal questions; answers how many it made.
    QCoro::Task<int> buildPersonal();

    // The active specialties in their sort order.
    QCoro::Task<QList<Specialty>> specialties();

    static const QString& profileNotConfirmedMessage();

  private:
    std::shared_ptr<BackendClient> m_client;
};
