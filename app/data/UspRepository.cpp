#include "data/UspRepository.h"

#include "backend/BackendClient.h"
#include "backend/BackendErrors.h"
#include "backend/QueryBuilder.h"
#include "data/BackendFailure.h"
#include "data/SignedInUser.h"
#include "domain/common/JsonRead.h"

#include <QJsonArray>

namespace {

const QString kTable = QStringLiteral("candidate_usps");

QCoro::Task<QList<Usp>> readAll(std::shared_ptr<BackendClient> client) {
    QueryBuilder query = client->from(kTable);
    query.select(QStringLiteral("id, domain, statement, evidence, source, status, priority"))
        .neq(QStringLiteral("status"), QJsonValue(QStringLiteral("rejected")))
        .order(QStringLiteral("created_at"));
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<Usp>(rows);
}

QCoro::Task<void> insertOne(std::shared_ptr<BackendClient> client, QJsonObject row) {
    row.insert(QStringLiteral("user_id"), requireSignedInUser(*client));
    // Named outside the await: g++ 12 mishandles temporaries of a co_await expression.
    const QueryBuilder query = client->from(kTable);
    const QJsonValue rows(row);
    co_await query.insert(rows, false);
}

QCoro::Task<void> updateOne(std::shared_ptr<BackendClient> client, QString id, QJsonObject values) {
    QueryBuilder query = client->from(kTable);
    query.eq(QStringLiteral("id"), QJsonValue(id));
    co_await query.update(values);
}

QCoro::Task<void> removeOne(std::shared_ptr<BackendClient> client, QString id) {
    QueryBuilder query = client->from(kTable);
    query.eq(QStringLiteral("id"), QJsonValue(id));
    co_await query.remove();
}

QCoro::Task<void> rank(std::shared_ptr<BackendClient> client, QStringList ids) {
    QJsonObject params;
    params.insert(QStringLiteral("p_ids"), QJsonArray::fromStringList(ids));
    const QString procedure = QStringLiteral("set_usp_priorities");
    co_await client->rpc(procedure, std::move(params));
}

QCoro::Task<int> suggest(std::shared_ptr<BackendClient> client) {
    QJsonValue reply;
    std::optional<AppFailure> failure;
    try {
        reply = co_await client->invokeFunction(QStringLiteral("usp-generate"), QJsonObject());
    } catch (const FunctionError& error) {
        if (error.details.toObject().value(QStringLiteral("error")) ==
            QJsonValue(QStringLiteral("profile_not_confirmed")))
            failure =
                AppFailure::rule(QStringLiteral("profile_not_confirmed"),
                                 QStringLiteral("Confirm at least some items in your CV and profile first "
                                                "\u2014 suggestions only use confirmed items."));
        else
            failure = BackendFailure::from(std::current_exception());
    } catch (...) {
        failure = BackendFailure::from(std::current_exception());
    }
    if (failure)
        failure->raise();
    const QJsonValue suggested = reply.toObject().value(QStringLiteral("suggested"));
    if (!reply.isObject() || !suggested.isDouble())
        throw ReadError(QStringLiteral("the suggestion reply has no count"));
    co_return static_cast<int>(suggested.toDouble());
}

} // namespace

UspRepository::UspRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Usp>> UspRepository::all() {
    return guarded(readAll(m_client));
}

QCoro::Task<void> UspRepository::add(QString statement, UspDomain domain) {
    QJsonObject row;
    row.insert(QStringLiteral("statement"), statement.trimmed());
    row.insert(QStringLiteral("domain"), UspDomains::key(domain));
    row.insert(QStringLiteral("source"), QStringLiteral("candidate_confirmed"));
    row.insert(QStringLiteral("status"), QStringLiteral("accepted"));
    return guarded(insertOne(m_client, std::move(row)));
}

QCoro::Task<void> UspRepository::edit(QString id, QString statement, UspDomain domain) {
    QJsonObject values;
    values.insert(QStringLiteral("statement"), statement.trimmed());
    values.insert(QStringLiteral("domain"), UspDomains::key(domain));
    values.insert(QStringLiteral("status"), QStringLiteral("accepted"));
    return guarded(updateOne(m_client, std::move(id), std::move(values)));
}

QCoro::Task<void> UspRepository::setStatus(QString id, UspStatus status) {
    QJsonObject values;
    values.insert(QStringLiteral("status"), uspStatusName(status));
    return guarded(updateOne(m_client, std::move(id), std::move(values)));
}

QCoro::Task<void> UspRepository::remove(QString id) {
    return guarded(removeOne(m_client, std::move(id)));
}

QCoro::Task<void> UspRepository::setTopFive(QStringList ids) {
    return guarded(rank(m_client, std::move(ids)));
}

QCoro::Task<int> UspRepository::generate() {
    // Not guarded: a reply without its count reaches the screen as it is.
    return suggest(m_client);
}
