#include "core/ui/StartupFailurePage.h"

#include "core/ui/FormPage.h"

#include <QLabel>

StartupFailurePage::StartupFailurePage(const QString& reason, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("startupFailurePage"));
    auto* heading = new QLabel(tr("Panelwise could not start"));
    heading->setProperty("role", QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    auto* detail = new QLabel(reason);
    detail->setObjectName(QStringLiteral("startupFailureReason"));
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* advice =
        new QLabel(tr("Close Panelwise and open it again. If this keeps happening, contact support."));
    advice->setProperty("role", QStringLiteral("small"));
    advice->setWordWrap(true);
    advice->setAlignment(Qt::AlignCenter);
    FormPage::build(this, {heading, detail, advice});
}
