/*
 * Registers the dashboard route with a factory that builds a new DashboardPage for each match,
 * from the captured router and container pointers and a copy of the account action.
 */
#include "features/dashboard/DashboardScreens.h"

#include "core/router/Routes.h"
#include "core/ui/Router.h"

void registerDashboardScreens(Router& router, Container& container,
                              DashboardPage::AccountAction accountAction) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::dashboard, [r, c, accountAction](const RouteMatch&, const Location&) {
        return new DashboardPage(*r, *c, accountAction);
    });
}
