#include "data/PathwayRepository.h"

#include "backend/BackendClient.h"
#include "backend/QueryBuilder.h"
#include "data/BackendFailure.h"
#include "domain/common/JsonRead.h"

#include <QJsonArray>

namespace {
// Holds the query, not the client: a load still in flight when the app closes must not keep the
// client (and the clock it uses) alive past the container.
QCoro::Task<QList<Pathway>> load(QueryBuilder query) {
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<Pathway>(rows);
}
} // namespace

PathwayRepository::PathwayRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Pathway>> PathwayRepository::active() {
    QueryBuilder query = m_client->from(QStringLiteral("interview_pathways"));
    query.select(QStringLiteral("code,name,description"))
        .eq(QStringLiteral("active"), QJsonValue(true))
        .order(QStringLiteral("sort_order"));
    return guardFailures([query = std::move(query)] { return load(query); });
}
