#include "data/providers/DashboardProviders.h"

#include "backend/BackendClient.h"
#include "backend/QueryBuilder.h"
#include "data/providers/CoreProviders.h"

#include <QJsonArray>

namespace {
// Holds the query, not the client: a load still in flight when the app closes must not keep the
// client (and the clock it uses) alive past the container.
QCoro::Task<QList<QJsonObject>> loadPathways(QueryBuilder query) {
    const QJsonArray rows = co_await query.list();
    QList<QJsonObject> pathways;
    pathways.reserve(rows.size());
    for (const QJsonValue& row : rows)
        pathways << row.toObject();
    co_return pathways;
}
} // namespace

const AsyncProvider<QList<QJsonObject>> pathwaysProvider{[](Container& c) {
    QueryBuilder query = c.read(backendClientProvider)->from(QStringLiteral("interview_pathways"));
    query.select(QStringLiteral("code,name,description"))
        .eq(QStringLiteral("active"), QJsonValue(true))
        .order(QStringLiteral("sort_order"));
    return loadPathways(std::move(query));
}};
