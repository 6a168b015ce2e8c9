#pragma once

#include "core/container/Container.h"
#include "domain/questions/BankRecords.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QVBoxLayout;
class Router;

// Everything the bank holds about one question (/questions/:id), a model answer kept hidden until
// asked for, "Practise this question", and a button to report the question.
class QuestionDetailScreen final : public QWidget {
    Q_OBJECT
  public:
    QuestionDetailScreen(Router& router, Container& container, QString id, QWidget* parent = nullptr);

    bool modelAnswerRevealed() const { return m_revealed; }

  private:
    void showDetail();
    void showModelAnswer();
    void buildBody(const QuestionDetail& detail);
    void openReference(const QString& url);

    Router& m_router;
    Container& m_container;
    QString m_id;
    bool m_revealed = false;
    Watch<std::optional<QuestionDetail>> m_detail;
    Watch<ModelAnswer> m_modelAnswer;
    QBoxLayout* m_actions;
    QVBoxLayout* m_body;
    QWidget* m_modelAnswerSection = nullptr;
    QVBoxLayout* m_modelAnswerRows = nullptr;
};
