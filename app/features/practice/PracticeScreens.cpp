#include "features/practice/PracticeScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/practice/PracticeScreen.h"

void registerPracticeScreens(Router& router, Container& container) {
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::questionPractisePattern, [r, c](const RouteMatch& match, const Location&) {
        return new PracticeScreen(*r, *c, std::nullopt, match.params.value(QStringLiteral("id")),
                                  std::nullopt);
    });
    router.setScreen(Routes::interviewPattern, [r, c](const RouteMatch& match, const Location& location) {
        // The route's own redirect has already sent an unknown kind or a missing pathway away.
        const auto kind = FullInterview::fromWire(match.params.value(QStringLiteral("kind")));
        const QString pathway = location.queryValue(QStringLiteral("pathway")).value_or(QString());
        if (!kind || pathway.isEmpty())
            return static_cast<PracticeScreen*>(nullptr);
        return new PracticeScreen(*r, *c, kind, QString(), pathway);
    });
}
