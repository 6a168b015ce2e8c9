#pragma once

#include "core/container/Container.h"
#include "domain/practice/FullInterview.h"
#include "domain/questions/Pathway.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class Router;

// The home page of a verified candidate: cards to every activity, the two full interviews and
// the active pathways for question-by-question practice. The account menu sits in its app bar.
class DashboardPage final : public QWidget {
    Q_OBJECT
  public:
    // Makes the app bar's one action (the account menu), given its parent.
    using AccountAction = std::function<QWidget*(QWidget* parent)>;

    DashboardPage(Router& router, Container& container, AccountAction accountAction,
                  QWidget* parent = nullptr);

    // Reloads the pathways and returns at once, without waiting for the reload.
    void refresh();

  private:
    QWidget* buildAppBar();
    void showPathways();
    QCoro::Task<void> startInterview(FullInterview kind);

    Router& m_router;
    Container& m_container;
    AccountAction m_accountAction;
    Watch<QList<Pathway>> m_pathways;
    QWidget* m_pathwaySection = nullptr;
    QVBoxLayout* m_pathwayRows = nullptr;
    bool m_choosing = false;
};
