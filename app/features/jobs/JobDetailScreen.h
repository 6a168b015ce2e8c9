#pragma once

#include "core/container/Container.h"
#include "features/jobs/JobProviders.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DialogService;
class JobRepository;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Router;

// One job (/jobs/:id): its job description and person specification, each uploaded as a file or
// pasted as text; the analysis against the confirmed profile with its results and the tailored
// questions; deleting the job. Every change ends by reading the job again.
class JobDetailScreen final : public QWidget {
    Q_OBJECT
  public:
    JobDetailScreen(Router& router, Container& container, QString id, QWidget* parent = nullptr);

    bool isBusy() const { return m_busyLabel.has_value(); }

  private:
    // Shows `label` with a progress bar around `action`; shows a failure; then reads the job again.
    QCoro::Task<void> run(QString label, std::function<QCoro::Task<void>()> action);
    void setBusyLabel(std::optional<QString> label);
    void showJob();
    void build(const JobData& job);
    QWidget* documentCard(const QString& kind, const QList<JobDocument>& documents);
    template <typename T> T* busyControl(T* control);
    void updateControls();

    QCoro::Task<void> upload(QString kind);
    QCoro::Task<void> paste(QString kind);
    QCoro::Task<void> analyse();
    QCoro::Task<void> deleteJob();

    Router& m_router;
    Container& m_container;
    QString m_id;
    std::shared_ptr<JobRepository> m_jobs;
    std::shared_ptr<DialogService> m_dialogs;
    Watch<JobData> m_job;
    std::optional<QString> m_busyLabel;
    bool m_deleting = false;
    bool m_hasDocument = false;

    QLabel* m_title;
    QToolButton* m_delete;
    QVBoxLayout* m_body;
    QWidget* m_busyBox = nullptr;
    QLabel* m_busyText = nullptr;
    QPointer<QWidget> m_analyse;
    QList<QPointer<QWidget>> m_busyControls;
};
