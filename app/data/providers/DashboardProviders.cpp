#include "data/providers/DashboardProviders.h"

#include "backend/BackendClient.h"
#include "backend/QueryBuilder.h"
#include "data/providers/CoreProviders.h"

#include <QJsonArray>

namespace {
QCoro::Task<QList<QJsonObject>> loadPathways(std::shared_ptr<BackendClient> client) {
    const QJsonArray rows = co_await client->from(QStringLiteral("interview_pathways"))
                                .select(QStringLiteral("code,name,description"))
                                .eq(QStringLiteral("active"), QJsonValue(true))
                                .order(QStringLiteral("sort_order"))
                                .list();
    QList<QJsonObject> pathways;
    pathways.reserve(rows.size());
    for (const QJsonValue& row : rows)
        pathways << row.toObject();
    co_return pathways;
}
} // namespace

const AsyncProvider<QList<QJsonObject>> pathwaysProvider{
    [](Container& c) { return loadPathways(c.read(backendClientProvider)); }};
