#include "features/jobs/JobScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/jobs/JobDetailScreen.h"
#include "features/jobs/JobsScreen.h"

void registerJobScreens(Router& router, Container& container) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::jobs,
                     [r, c](const RouteMatch&, const Location&) { return new JobsScreen(*r, *c); });
    router.setScreen(Routes::jobPattern, [r, c](const RouteMatch& match, const Location&) {
        return new JobDetailScreen(*r, *c, match.params.value(QStringLiteral("id")));
    });
}
