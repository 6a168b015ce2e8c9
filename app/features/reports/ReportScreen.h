#pragma once

#include "core/container/Container.h"
#include "domain/practice/PracticeRecords.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;
class Router;
struct SaveLocationChooser;

// The report of one finished session (/report/:id): overall and competency scores and a card per
// question. A report once fetched is kept, so reopening it shows it at once. It can be saved as a
// PDF.
class ReportScreen final : public QWidget {
    Q_OBJECT
  public:
    ReportScreen(Router& router, Container& container, QString sessionId, QWidget* parent = nullptr);

    bool isSaving() const { return m_saving; }

  private:
    void showReport();
    void buildReport(const InterviewReport& report);
    void saveAsPdf();
    void setSaving(bool saving);
    static QCoro::Task<void> save(QPointer<ReportScreen> screen, std::shared_ptr<SaveLocationChooser> chooser,
                                  InterviewReport report);

    Container& m_container;
    QString m_sessionId;
    bool m_saving = false;
    Watch<InterviewReport> m_report;
    QBoxLayout* m_actions;
    QVBoxLayout* m_body;
    QPushButton* m_saveButton = nullptr;
};
