/*
 * Turns chained table queries into data-API requests and shapes their answers. The builder methods
 * only record select, filter, order and limit pairs as decoded text; query() lays them out in a
 * fixed order and the transport encodes them. Each run method builds an HttpRequest and hands it,
 * with the shared transport, to a free coroutine that marks it refreshFirst, turns a non-2xx reply
 * into DataApiError and shapes the body into rows, one row or none. Updates and deletes without a
 * filter never reach the network.
 */
#include "backend/QueryBuilder.h"

#include "backend/BackendErrors.h"
#include "backend/BackendHttp.h"
#include "backend/ReplyDecoding.h"

#include <QJsonDocument>
#include <limits>
#include <stdexcept>

namespace {

// The textual form of a filter value as the data API reads it.
QString filterText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole doubles print without a decimal part and others with 17 significant digits so no
        // precision is lost: 3.0 gives "3", 2.5 gives "2.5".
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min())
            return QString::number(whole);
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// Inside in.(...) a value with a separator, a parenthesis or a quote must be double-quoted,
// with backslash and quote escaped.
QString inListItem(const QString& value) {
    static const QString reserved = QStringLiteral(",()\"\\");
    // An empty value is quoted too, so it stays an item instead of vanishing between two commas.
    bool needsQuotes = value.isEmpty();
    for (QChar c : value)
        needsQuotes = needsQuotes || reserved.contains(c) || c.isSpace();
    if (!needsQuotes)
        return value;
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again; a"b becomes "a\"b" and a,b becomes "a,b".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// Drops white space outside double quotes, as the data API's column lists are written compactly.
QString compactColumns(const QString& columns) {
    QString result;
    result.reserve(columns.size());
    bool quoted = false;
    for (QChar c : columns) {
        // The quote itself is kept and only white space outside quotes goes: "id, answers( text )"
        // becomes "id,answers(text)", while a quoted "my col" keeps its space.
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        result += c;
    }
    return result;
}

QByteArray tablePath(const QString& table) {
    // The table name is one encoded segment, so a slash or question mark in it cannot reach
    // another path.
    return QByteArrayLiteral("/rest/v1/") + BackendHttp::encode(table);
}

QJsonArray readArray(const HttpReply& reply) {
    // An empty body or a literal null gives no rows, and a single object counts as one row.
    const QJsonValue value = replies::parseJson(reply.body);
    if (value.isNull())
        return {};
    if (value.isArray())
        return value.toArray();
    if (value.isObject())
        return QJsonArray{value};
    throw TransportError(QStringLiteral("the data API's reply is not a list of rows"));
}

QCoro::Task<HttpReply> run(std::shared_ptr<BackendHttp> http, HttpRequest request) {
    // Every table request lets the client renew an expiring session before its token is sent.
    request.refreshFirst = true;
    HttpReply reply = co_await http->send(std::move(request));
    // A refusal without a JSON object body becomes TransportError inside dataApiError instead.
    if (!reply.ok())
        throw replies::dataApiError(reply);
    co_return reply;
}

QCoro::Task<QJsonArray> runList(std::shared_ptr<BackendHttp> http, HttpRequest request) {
    const HttpReply reply = co_await run(std::move(http), std::move(request));
    // 204 carries no body, as with return=minimal; other empty bodies also give no rows through
    // readArray.
    if (reply.status == 204)
        co_return QJsonArray{};
    co_return readArray(reply);
}

QCoro::Task<QJsonObject> runSingle(std::shared_ptr<BackendHttp> http, HttpRequest request) {
    const HttpReply reply = co_await run(std::move(http), std::move(request));
    // The object Accept header makes the server refuse zero or several rows itself, so the body is
    // one object; anything else is TransportError.
    co_return replies::parseObject(reply.body);
}

QCoro::Task<std::optional<QJsonObject>> runMaybeSingle(std::shared_ptr<BackendHttp> http,
                                                       HttpRequest request) {
    const QJsonArray rows = co_await runList(std::move(http), std::move(request));
    if (rows.isEmpty())
        co_return std::nullopt;
    // Checked here because no object Accept header is sent; with maybeSingle's limit of 2, several
    // rows always report as "The result contains 2 rows".
    if (rows.size() > 1 || !rows.first().isObject())
        throw DataApiError(406, QStringLiteral("PGRST116"),
                           QStringLiteral("Cannot coerce the result to a single JSON object"),
                           QStringLiteral("The result contains %1 rows").arg(rows.size()));
    co_return rows.first().toObject();
}

QCoro::Task<QJsonArray> refuse(QString operation) {
    // The unreachable co_return makes this a coroutine, so the exception is stored in the returned
    // task and rethrown where the caller awaits it, like a server refusal.
    throw std::invalid_argument(operation.toStdString() + " needs a filter");
    co_return QJsonArray{};
}

} // namespace

QueryBuilder::QueryBuilder(std::shared_ptr<BackendHttp> http, QString table)
    : m_http(std::move(http)), m_table(std::move(table)) {}

QueryBuilder& QueryBuilder::select(QString columns) {
    m_select = compactColumns(columns);
    return *this;
}

QueryBuilder& QueryBuilder::eq(QString column, QJsonValue value) {
    // A null or undefined value becomes an is.null test rather than eq against the text null.
    if (value.isNull() || value.isUndefined())
        return isNull(std::move(column));
    m_filters.append({std::move(column), QStringLiteral("eq.") + filterText(value)});
    return *this;
}

QueryBuilder& QueryBuilder::neq(QString column, QJsonValue value) {
    // Likewise a null value becomes not.is.null.
    if (value.isNull() || value.isUndefined())
        m_filters.append({std::move(column), QStringLiteral("not.is.null")});
    else
        m_filters.append({std::move(column), QStringLiteral("neq.") + filterText(value)});
    return *this;
}

QueryBuilder& QueryBuilder::in(QString column, QStringList values) {
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values)
        items.append(inListItem(value));
    // Example: in("status", {"open", "a,b"}) gives in.(open,"a,b").
    m_filters.append({std::move(column), QStringLiteral("in.(") + items.join(u',') + u')'});
    return *this;
}

QueryBuilder& QueryBuilder::isNull(QString column) {
    m_filters.append({std::move(column), QStringLiteral("is.null")});
    return *this;
}

QueryBuilder& QueryBuilder::order(QString column, bool ascending) {
    m_order.append(column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")));
    return *this;
}

QueryBuilder& QueryBuilder::limit(int count) {
    m_limit = count;
    return *this;
}

QList<std::pair<QString, QString>> QueryBuilder::query() const {
    // Order is fixed: select, filters in call order, order, limit. select("code, label").eq("id",
    // 3).order("label").limit(5) gives select=code,label, id=eq.3, order=label.asc, limit=5.
    QList<std::pair<QString, QString>> pairs;
    if (m_select)
        pairs.append({QStringLiteral("select"), *m_select});
    pairs += m_filters;
    if (!m_order.isEmpty())
        pairs.append({QStringLiteral("order"), m_order.join(u',')});
    if (m_limit)
        pairs.append({QStringLiteral("limit"), QString::number(*m_limit)});
    return pairs;
}

QCoro::Task<QJsonArray> QueryBuilder::list() const {
    HttpRequest request;
    request.path = tablePath(m_table);
    request.query = query();
    // runList takes its own copy of the shared pointer, so the transport stays alive while the
    // request runs even if the builder is gone.
    return runList(m_http, std::move(request));
}

QCoro::Task<QJsonObject> QueryBuilder::single() const {
    HttpRequest request;
    request.path = tablePath(m_table);
    request.query = query();
    request.setHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/vnd.pgrst.object+json"));
    return runSingle(m_http, std::move(request));
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const {
    // Two rows are enough to tell "one" from "several" without reading a whole table.
    QueryBuilder limited = *this;
    // The copy leaves the caller's builder unchanged; any limit the caller set is replaced by 2.
    limited.m_limit = 2;
    HttpRequest request;
    request.path = tablePath(m_table);
    request.query = limited.query();
    return runMaybeSingle(m_http, std::move(request));
}

QCoro::Task<QJsonArray> QueryBuilder::insert(QJsonValue rows, bool returning) const {
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = tablePath(m_table);
    // Only select() applies to an insert; filters, order and limit are not sent.
    if (returning && m_select)
        request.addQuery(QStringLiteral("select"), *m_select);
    request.setHeader(QByteArrayLiteral("Prefer"), returning ? QByteArrayLiteral("return=representation")
                                                             : QByteArrayLiteral("return=minimal"));
    request.body = rows.isArray() ? QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(rows.toObject()).toJson(QJsonDocument::Compact);
    return runList(m_http, std::move(request));
}

QCoro::Task<QJsonArray> QueryBuilder::update(QJsonObject values, bool returning) const {
    // Only filters count: select, order or limit alone still refuse.
    if (m_filters.isEmpty())
        return refuse(QStringLiteral("update of ") + m_table);
    HttpRequest request;
    request.method = QByteArrayLiteral("PATCH");
    request.path = tablePath(m_table);
    request.query = query();
    request.setHeader(QByteArrayLiteral("Prefer"), returning ? QByteArrayLiteral("return=representation")
                                                             : QByteArrayLiteral("return=minimal"));
    request.body = QJsonDocument(values).toJson(QJsonDocument::Compact);
    return runList(m_http, std::move(request));
}

QCoro::Task<QJsonArray> QueryBuilder::remove(bool returning) const {
    if (m_filters.isEmpty())
        return refuse(QStringLiteral("delete from ") + m_table);
    HttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.path = tablePath(m_table);
    request.query = query();
    request.setHeader(QByteArrayLiteral("Prefer"), returning ? QByteArrayLiteral("return=representation")
                                                             : QByteArrayLiteral("return=minimal"));
    return runList(m_http, std::move(request));
}
