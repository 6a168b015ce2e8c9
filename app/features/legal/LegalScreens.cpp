#include "features/legal/LegalScreens.h"

#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "domain/legal/PrivacyNotice.h"
#include "features/legal/PrivacyNoticePage.h"

void registerLegalScreens(Router& router) {
    Router* r = &router;
    router.setScreen(Routes::privacy, [r](const RouteMatch&, const Location&) {
        return new PrivacyNoticePage(*r, PrivacyNotice::make(PrivacySettings::ofBuild()));
    });
}
