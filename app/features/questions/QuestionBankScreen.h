#pragma once

#include "core/container/Container.h"
#include "data/providers/QuestionProviders.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QVBoxLayout;
class Router;

// The question bank (/practice): the pathway and specialty choice, the candidate's personal
// questions with a button that has the server build them, and the categories with their counts.
class QuestionBankScreen final : public QWidget {
    Q_OBJECT
  public:
    QuestionBankScreen(Router& router, Container& container, std::optional<QString> pathway,
                       std::optional<QString> specialty, QWidget* parent = nullptr);

    QString pathway() const { return m_key.pathway; }
    std::optional<QString> specialty() const { return m_key.specialty; }
    bool building() const { return m_building; }

  private:
    void fillSpecialties();
    void showCatalogue();
    QWidget* personalCard(int personal);
    QWidget* categoryTile(const CategorySummary& category);
    void choose(const QString& pathway, const std::optional<QString>& specialty);
    void build();
    void setBuilding(bool building);

    Router& m_router;
    Container& m_container;
    CatalogueKey m_key;
    bool m_building = false;
    Watch<QList<CategorySummary>> m_catalogue;
    Watch<QList<Specialty>> m_specialties;
    QComboBox* m_pathwayChoice;
    QComboBox* m_specialtyChoice;
    int m_specialtiesShown = -1;
    QWidget* m_catalogueSection;
    QVBoxLayout* m_catalogueRows;
};
