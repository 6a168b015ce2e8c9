#include "features/profile/ProfileScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/profile/ProfileScreen.h"

void registerProfileScreens(Router& router, Container& container) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::profile,
                     [r, c](const RouteMatch&, const Location&) { return new ProfileScreen(*r, *c); });
}
