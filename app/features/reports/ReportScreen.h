#pragma once

#include "core/container/Container.h"
#include "domain/practice/PracticeRecords.h"

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>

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
    // True once every part of the report shown is on the page.
    bool isComplete() const { return m_pendingParts.empty(); }

  private:
    void showReport();
    void buildReport(const InterviewReport& report);
    void addPendingParts();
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
    // The question cards join the page a few at a time, so a long report never holds the window
    // still; the generation drops the parts of a report that has since been rebuilt.
    std::deque<std::function<void()>> m_pendingParts;
    quint64 m_generation = 0;
};
