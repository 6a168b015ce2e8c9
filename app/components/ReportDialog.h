#pragma once

#include "components/ReportButton.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ReportRepository;

// Asks why a text is reported and sends the report. A failure stays in the dialog with the reason
// and comment kept, so the candidate can send again.
class ReportDialog final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxComment = 2000;

    ReportDialog(std::shared_ptr<ReportRepository> reports, ReportSubject subject, QWidget* parent = nullptr);

    bool sending() const { return m_sending; }
    void reject() override;

  private:
    void update();
    void send();

    std::shared_ptr<ReportRepository> m_reports;
    ReportSubject m_subject;
    bool m_sending = false;
    QComboBox* m_reason;
    QPlainTextEdit* m_comment;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_send;
};
