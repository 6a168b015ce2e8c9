#include "features/usps/UspScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/usps/UspScreen.h"

void registerUspScreens(Router& router, Container& container) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::usps,
                     [r, c](const RouteMatch&, const Location&) { return new UspScreen(*r, *c); });
}
