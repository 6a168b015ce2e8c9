#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class BackendHttp;

// A read or write of one table of the data API, built up by chaining and then run once:
//   client.from(u"specialties"_s).select(u"code,label"_s).order(u"label"_s).list()
// The builder is a value; running it copies what it needs, so the task may outlive it.
class QueryBuilder {
  public:
    QueryBuilder(std::shared_ptr<BackendHttp> http, QString table);

    // Column list, embedded resources written as the data API reads them ("id,answers(text)").
    QueryBuilder& select(QString columns);
    QueryBuilder& eq(QString column, QJsonValue value);
    QueryBuilder& neq(QString column, QJsonValue value);
    // A string literal would silently become the JSON value true (pointer to bool): pass a QString.
    QueryBuilder& eq(QString column, const char* value) = delete;
    QueryBuilder& neq(QString column, const char* value) = delete;
    QueryBuilder& in(QString column, QStringList values);
    QueryBuilder& isNull(QString column);
    // Several calls order by several columns, first call first.
    QueryBuilder& order(QString column, bool ascending = true);
    QueryBuilder& limit(int count);

    // Every matching row.
    QCoro::Task<QJsonArray> list() const;
    // Exactly one row; none or several is a DataApiError (PGRST116).
    QCoro::Task<QJsonObject> single() const;
    // None for no row, the row for one; several is a DataApiError.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
    // Inserts one object or an array of objects; with `returning` the inserted rows come back
    // (restricted to select()'s columns when given), otherwise an empty array.
    QCoro::Task<QJsonArray> insert(QJsonValue rows, bool returning = true) const;
    // Changes or deletes the rows the filters select. Without a filter they refuse to run
    // (std::invalid_argument) instead of touching every row the user may reach.
    QCoro::Task<QJsonArray> update(QJsonObject values, bool returning = false) const;
    QCoro::Task<QJsonArray> remove(bool returning = false) const;

    // The decoded query pairs the builder would send (for tests and diagnostics).
    QList<std::pair<QString, QString>> query() const;

  private:
    std::shared_ptr<BackendHttp> m_http;
    QString m_table;
    std::optional<QString> m_select;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
};
