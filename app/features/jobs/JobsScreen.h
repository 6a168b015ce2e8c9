#pragma once

#include "core/container/Container.h"
#include "domain/jobs/JobRecords.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class Router;

// The jobs the candidate applies for (/jobs), newest first, each opening its page; "Add a job"
// records a new one and opens it. The list is read again whenever the page shows again after a
// job's page over it closes.
class JobsScreen final : public QWidget {
    Q_OBJECT
  public:
    JobsScreen(Router& router, Container& container, QWidget* parent = nullptr);

    bool isAdding() const { return m_adding; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showJobs();
    void open(const QString& id);
    QCoro::Task<void> add();
    void placeAddButton();

    Router& m_router;
    Container& m_container;
    Watch<QList<JobApplication>> m_jobs;
    QVBoxLayout* m_body;
    QPushButton* m_add;
    bool m_covered = false; // a job's page was pushed over this one
    bool m_adding = false;
};
