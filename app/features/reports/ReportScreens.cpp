/*
 * Registers the history and report screens with the router; each navigation builds a new screen,
 * and the report route's id parameter becomes the session id.
 */
#include "features/reports/ReportScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/reports/HistoryScreen.h"
#include "features/reports/ReportScreen.h"

void registerReportScreens(Router& router, Container& container) {
    // Pointers are captured so every factory call reaches the same router and container.
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::history,
                     [r, c](const RouteMatch&, const Location&) { return new HistoryScreen(*r, *c); });
    router.setScreen(Routes::reportPattern, [r, c](const RouteMatch& match, const Location&) {
        return new ReportScreen(*r, *c, match.params.value(QStringLiteral("id")));
    });
}
