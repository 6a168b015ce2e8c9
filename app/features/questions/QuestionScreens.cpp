/*
 * Binds three route patterns to factories that build the question bank, category and question
 * detail screens, handing each the shared router and container plus values read from the route's
 * path parameters or query string.
 */
#include "features/questions/QuestionScreens.h"

#include "core/router/Location.h"
#include "core/router/RouteTable.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "features/questions/CategoryScreen.h"
#include "features/questions/QuestionBankScreen.h"
#include "features/questions/QuestionDetailScreen.h"

void registerQuestionScreens(Router& router, Container& container) {
    // The lambdas keep only the addresses of the router and container, so both must outlive every
    // factory registered here.
    Router* r = &router;
    Container* c = &container;
    router.setScreen(Routes::practice, [r, c](const RouteMatch&, const Location& location) {
        return new QuestionBankScreen(*r, *c, location.queryValue(QStringLiteral("pathway")),
                                      location.queryValue(QStringLiteral("specialty")));
    });
    // Pathway and category come from the path match, while specialty comes from the query string.
    router.setScreen(
        Routes::practiceCategoryPattern, [r, c](const RouteMatch& match, const Location& location) {
            return new CategoryScreen(*r, *c, match.params.value(QStringLiteral("pathway")),
                                      categoryNumberFrom(match.params.value(QStringLiteral("category"))),
                                      location.queryValue(QStringLiteral("specialty")));
        });
    router.setScreen(Routes::questionPattern, [r, c](const RouteMatch& match, const Location&) {
        return new QuestionDetailScreen(*r, *c, match.params.value(QStringLiteral("id")));
    });
}
