/*
 * Builds every navigable location string from raw values, percent-encoding each path segment and
 * query key and value. This stops a value from adding a segment or a parameter.
 */
#include "core/router/Routes.h"

#include <QUrl>

namespace {
QString segment(const QString& value) {
    // toPercentEncoding also encodes '/', '?', '&' and '=', so "a/b&c" becomes "a%2Fb%26c".
    return QString::fromUtf8(QUrl::toPercentEncoding(value));
}

QString withQuery(const QString& path, const QString& key, const QString& value) {
    // Only ever writes a single parameter, so callers that need a second one append it with '&'.
    return path + QLatin1Char('?') + segment(key) + QLatin1Char('=') + segment(value);
}
} // namespace

namespace Routes {

QString signInFor(bool createAccount) {
    // For example, account creation gives "/sign-in?new=1".
    return createAccount ? withQuery(signIn, QStringLiteral("new"), QStringLiteral("1")) : signIn;
}

QString resetPasswordFor(const QString& email) {
    return withQuery(resetPassword, QStringLiteral("email"), email);
}

QString practiceFor(const QString& pathway, const std::optional<QString>& specialty) {
    QString location = withQuery(practice, QStringLiteral("pathway"), pathway);
    // withQuery has already added the '?', so the second parameter follows with '&'.
    if (specialty)
        location += QStringLiteral("&specialty=") + segment(*specialty);
    return location;
}

QString practiceCategory(const QString& pathway, int number, const std::optional<QString>& specialty) {
    // The number comes from QString::number and needs no encoding. For example, pathway "core", 2
    // gives "/practice/core/2".
    const QString path =
        practice + QLatin1Char('/') + segment(pathway) + QLatin1Char('/') + QString::number(number);
    return specialty ? withQuery(path, QStringLiteral("specialty"), *specialty) : path;
}

QString question(const QString& id) {
    return QStringLiteral("/questions/") + segment(id);
}

QString questionPractise(const QString& id) {
    return question(id) + QStringLiteral("/practise");
}

QString interview(const QString& kind, const QString& pathway) {
    // The kind is encoded as a path segment and the pathway as a query value.
    return withQuery(QStringLiteral("/interview/") + segment(kind), QStringLiteral("pathway"), pathway);
}

QString report(const QString& id) {
    return QStringLiteral("/report/") + segment(id);
}

QString job(const QString& id) {
    return jobs + QLatin1Char('/') + segment(id);
}

} // namespace Routes
