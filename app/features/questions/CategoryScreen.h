#pragma once

#include "core/container/Container.h"
#include "data/providers/QuestionProviders.h"

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;
class Router;

// One category of the bank (/practice/:pathway/:category): its emphasis on the pathway, the
// candidate's own questions in it with their answer plans, and its bank questions, narrowed by
// topic and format.
class CategoryScreen final : public QWidget {
    Q_OBJECT
  public:
    CategoryScreen(Router& router, Container& container, QString pathway, int category,
                   std::optional<QString> specialty, QWidget* parent = nullptr);

    std::optional<QString> topic() const { return m_key.subcategory; }
    std::optional<QString> format() const { return m_key.format; }
    void chooseTopic(const std::optional<QString>& topic);
    void chooseFormat(const std::optional<QString>& format);

  private:
    std::optional<CategorySummary> category() const;
    void showCategory();
    void showPersonal();
    void showFilters();
    void showQuestions();
    void watchQuestions();

    Router& m_router;
    Container& m_container;
    QuestionsKey m_key;
    Watch<QList<CategorySummary>> m_catalogue;
    Watch<QList<PersonalQuestion>> m_personal;
    Watch<QList<QuestionSummary>> m_questions;
    QLabel* m_title = nullptr;
    QLabel* m_emphasis;
    QWidget* m_personalSection;
    QVBoxLayout* m_personalRows;
    QVBoxLayout* m_topicRow;
    QVBoxLayout* m_formatRow;
    QWidget* m_questionSection;
    QVBoxLayout* m_questionRows;
};
