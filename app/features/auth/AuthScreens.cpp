/*
 * Binds three routes to factories, each of which builds a fresh screen from the container on every
 * navigation. Values from the location's query pick the sign-in mode and prefill the reset email.
 */
#include "features/auth/AuthScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/auth/ResetPasswordScreen.h"
#include "features/auth/SignInScreen.h"
#include "features/auth/VerifyScreen.h"

void registerAuthScreens(Router& router, Container& container) {
    // The container owns the router, so both outlive every page built here.
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::signIn, [r, c](const RouteMatch&, const Location& location) {
        // Only "new=1" opens account creation; a missing or different value opens sign-in.
        return new SignInScreen(*c, *r, location.queryValue(QStringLiteral("new")) == QStringLiteral("1"));
    });
    router.setScreen(Routes::verify, [c](const RouteMatch&, const Location&) {
        // This route always verifies with the purpose "sign_in".
        return new VerifyScreen(*c, QStringLiteral("sign_in"));
    });
    router.setScreen(Routes::resetPassword, [r, c](const RouteMatch&, const Location& location) {
        return new ResetPasswordScreen(*c, *r,
                                       location.queryValue(QStringLiteral("email")).value_or(QString()));
    });
}
