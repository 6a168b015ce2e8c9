#include "features/onboarding/WelcomePage.h"

#include "core/router/Routes.h"
#include "core/theme/AppTheme.h"
#include "core/theme/BrandLogo.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

WelcomePage::WelcomePage(Router& router, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("welcomePage"));
    auto* logoRow = new QWidget;
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 8);
    logoLayout->addStretch(1);
    logoLayout->addWidget(new BrandLogo(340));
    logoLayout->addStretch(1);

    auto* intro = new QLabel(QStringLiteral(
        "Practise for ST3, Trust Grade Registrar, Locum and Substantive Consultant interviews with full mock "
        "interviews, a three-member panel and feedback built around your own CV."));
    intro->setObjectName(QStringLiteral("welcomeIntro"));
    intro->setProperty("role", QStringLiteral("body-large"));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);

    auto* create = new QPushButton(QStringLiteral("Create account"));
    create->setObjectName(QStringLiteral("createAccountButton"));
    create->setAccessibleName(create->text());
    AppTheme::makeFilled(create);
    auto* signIn = new QPushButton(QStringLiteral("Sign in"));
    signIn->setObjectName(QStringLiteral("signInButton"));
    signIn->setAccessibleName(signIn->text());
    AppTheme::makeOutlined(signIn);

    auto* small = new QLabel(QStringLiteral("Panelwise is an independent preparation tool. It is not an NHS "
                                            "service and is not connected to any NHS "
                                            "recruitment or assessment process."));
    small->setObjectName(QStringLiteral("welcomeSmallPrint"));
    small->setProperty("role", QStringLiteral("small"));
    small->setAlignment(Qt::AlignCenter);
    small->setWordWrap(true);

    QPointer<Router> r(&router);
    connect(create, &QPushButton::clicked, this, [r] {
        if (r)
            r->go(Routes::signInFor(true));
    });
    connect(signIn, &QPushButton::clicked, this, [r] {
        if (r)
            r->go(Routes::signIn);
    });
    FormPage::build(this, {logoRow, intro, create, signIn, small});
}
