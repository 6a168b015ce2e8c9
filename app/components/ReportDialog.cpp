#include "components/ReportDialog.h"

#include "core/async/BusyAction.h"
#include "core/errors/AppFailure.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Widgets.h"
#include "data/ReportRepository.h"
#include "domain/report/ReportReason.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ReportDialog::ReportDialog(std::shared_ptr<ReportRepository> reports, ReportSubject subject, QWidget* parent)
    : QDialog(parent), m_reports(std::move(reports)), m_subject(std::move(subject)) {
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(m_subject.label);
    setAccessibleName(m_subject.label);
    setModal(true);
    setMinimumWidth(460);
    setStyleSheet(QStringLiteral("QDialog#reportDialog { background: #FFFFFF; }"));

    auto* title =
        Widgets::label(m_subject.label, QStringLiteral("title"), QStringLiteral("reportTitle"), this);
    const QString reasonLabel = QStringLiteral("What is wrong?");
    auto* reasonCaption =
        Widgets::label(reasonLabel, QStringLiteral("small"), QStringLiteral("reasonLabel"), this);
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("reportReason"));
    m_reason->setAccessibleName(reasonLabel);
    m_reason->setPlaceholderText(reasonLabel);
    for (const ReportReason& reason : ReportReason::all())
        m_reason->addItem(reason.label, reason.name);
    m_reason->setCurrentIndex(-1);
    reasonCaption->setBuddy(m_reason);

    const QString commentLabel = QStringLiteral("Tell us more (optional)");
    auto* commentCaption =
        Widgets::label(commentLabel, QStringLiteral("small"), QStringLiteral("commentLabel"), this);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("reportComment"));
    m_comment->setAccessibleName(commentLabel);
    m_comment->setPlaceholderText(commentLabel);
    m_comment->setTabChangesFocus(true);
    const int line = m_comment->fontMetrics().lineSpacing();
    m_comment->setFixedHeight(line * 3 + 16);
    commentCaption->setBuddy(m_comment);

    auto* note = Widgets::label(
        QStringLiteral(
            "Sent to Panelwise support with your account email, so we can reply, and the text you are "
            "reporting. Please do not include patient details."),
        QStringLiteral("small"), QStringLiteral("reportNote"), this);
    m_error = Widgets::label(QString(), QStringLiteral("error"), QStringLiteral("reportError"), this);
    m_error->hide();

    m_cancel = Widgets::button(QStringLiteral("cancelReportButton"), QStringLiteral("Cancel"),
                               Widgets::ButtonRole::Text, this);
    m_send = Widgets::button(QStringLiteral("sendReportButton"), QStringLiteral("Send report"),
                             Widgets::ButtonRole::Compact, this);
    for (QPushButton* b : {m_cancel, m_send})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    for (QWidget* w :
         QList<QWidget*>{title, reasonCaption, m_reason, commentCaption, m_comment, note, m_error})
        column->addWidget(w);
    column->addLayout(buttons);

    connect(m_reason, &QComboBox::currentIndexChanged, this, &ReportDialog::update);
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        // Cut at the limit rather than refusing a paste outright.
        const QString text = m_comment->toPlainText();
        if (text.size() > kMaxComment) {
            m_comment->setPlainText(text.left(kMaxComment));
            m_comment->moveCursor(QTextCursor::End);
        }
    });
    connect(m_cancel, &QPushButton::clicked, this, &ReportDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &ReportDialog::send);
    update();
}

void ReportDialog::reject() {
    // A report on its way is not abandoned by Escape or the close button.
    if (!m_sending)
        QDialog::reject();
}

void ReportDialog::update() {
    m_reason->setEnabled(!m_sending);
    m_comment->setEnabled(!m_sending);
    m_cancel->setEnabled(!m_sending);
    m_send->setEnabled(!m_sending && m_reason->currentIndex() >= 0);
    Widgets::setButtonText(m_send,
                           m_sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send report"));
}

void ReportDialog::send() {
    if (m_sending || m_reason->currentIndex() < 0)
        return;
    // The bar goes on the screen beneath, taken before sending: the dialog is gone by then.
    QPointer<QWidget> beneath(parentWidget());
    QPointer<ReportDialog> self(this);
    m_error->hide();
    runBusy(
        this,
        BusyHooks{[this](bool busy) {
                      m_sending = busy;
                      update();
                  },
                  [self](std::exception_ptr failure) {
                      if (!self)
                          return;
                      Widgets::setLabelText(self->m_error, AppFailure::from(failure).message());
                      self->m_error->show();
                  }},
        [reports = m_reports, comment = m_comment->toPlainText().trimmed(), subject = m_subject,
         reason = m_reason->currentData().toString()] {
            return reports->send(comment, subject.content, subject.question, reason, subject.where);
        },
        [this, beneath] {
            m_sending = false;
            accept();
            if (beneath)
                MessageBar::show(beneath, QStringLiteral("Report sent. We may reply by email."));
        });
}
