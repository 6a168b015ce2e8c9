#include "components/ReportButton.h"

#include "components/ReportDialog.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "data/providers/ReportProviders.h"

namespace {
QCoro::Task<void> runDialog(std::shared_ptr<DialogService> dialogs, ReportDialog* dialog) {
    co_await dialogs->run(dialog);
}
} // namespace

ReportButton::ReportButton(Container& container, ReportSubject subject, bool compact, QWidget* parent)
    : QPushButton(parent), m_container(container), m_subject(std::move(subject)) {
    setObjectName(QStringLiteral("reportButton"));
    setIcon(Icons::flag());
    setAccessibleName(m_subject.label);
    setToolTip(m_subject.label);
    setCursor(Qt::PointingHandCursor);
    setProperty("role", QStringLiteral("text"));
    if (!compact)
        setText(m_subject.label);
    connect(this, &QPushButton::clicked, this, &ReportButton::openDialog);
}

void ReportButton::openDialog() {
    auto* dialog = new ReportDialog(m_container.read(reportRepositoryProvider), m_subject, window());
    runDialog(m_container.read(dialogServiceProvider), dialog);
}
