/*
 * Registers two routes. "/dashboard" builds a DashboardPage from the router and container.
 * "/privacy" builds a privacy notice page from the notice made for this build's privacy settings.
 */
#include "features/dashboard/HomeScreens.h"

#include "core/ui/Router.h"
#include "domain/legal/PrivacyNotice.h"
#include "features/dashboard/DashboardPage.h"
#include "features/legal/PrivacyNoticePage.h"

void registerHomeScreens(Router& router, Container& container) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(QStringLiteral("/dashboard"),
                     [r, c](const RouteMatch&, const Location&) { return new DashboardPage(*r, *c); });
    router.setScreen(QStringLiteral("/privacy"), [r](const RouteMatch&, const Location&) {
        return new PrivacyNoticePage(*r, PrivacyNotice::make(PrivacySettings::ofBuild()));
    });
}
