#include "core/ui/NotFoundPage.h"

#include "core/router/Routes.h"
#include "core/theme/AppTheme.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"

#include <QLabel>
#include <QPushButton>

NotFoundPage::NotFoundPage(Router& router, const Location& location, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notFoundPage"));
    auto* heading = new QLabel(tr("Page not found"));
    heading->setProperty("role", QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    auto* detail = new QLabel(tr("There is no page at %1.").arg(location.toString().toHtmlEscaped()));
    detail->setObjectName(QStringLiteral("notFoundLocation"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* home = new QPushButton(tr("Go to the start"));
    home->setObjectName(QStringLiteral("notFoundHome"));
    home->setAccessibleName(home->text());
    AppTheme::makeFilled(home);
    Router* r = &router;
    connect(home, &QPushButton::clicked, this, [r] { r->go(Routes::dashboard); });
    FormPage::build(this, {heading, detail, home}, tr("Not found"), &router);
}
