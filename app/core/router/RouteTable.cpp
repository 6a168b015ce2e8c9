/*
 * Matches a path against the app's route patterns segment by segment, returning the first pattern
 * that fits together with its named ":" parameters.
 */
#include "core/router/RouteTable.h"

#include "core/router/Routes.h"

const QStringList& routePatterns() {
    static const QStringList patterns{
        Routes::splash,
        Routes::welcome,
        Routes::signIn,
        Routes::verify,
        Routes::resetPassword,
        Routes::dashboard,
        Routes::privacy,
        Routes::profile,
        Routes::usps,
        Routes::practice,
        Routes::practiceCategoryPattern,
        Routes::questionPattern,
        Routes::questionPractisePattern,
        Routes::interviewPattern,
        Routes::reportPattern,
        Routes::history,
        Routes::jobs,
        Routes::jobPattern,
    };
    return patterns;
}

namespace {
std::optional<QHash<QString, QString>> matchPattern(const QString& pattern, const QString& path) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    // The leading slash gives an empty first segment on both sides, so "/jobs/42" splits into "",
    // "jobs", "42".
    QStringList have = path.split(QLatin1Char('/'));
    // A trailing slash names the same page.
    if (have.size() > 1 && have.last().isEmpty())
        have.removeLast();
    // Segment counts must be equal, so "/questions/7" can never match "/questions/:id/practise".
    if (want.size() != have.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            // A parameter segment must be non-empty. It is stored as given, without decoding.
            if (have[i].isEmpty())
                return std::nullopt;
            params.insert(want[i].mid(1), have[i]);
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}
} // namespace

std::optional<RouteMatch> matchRoute(const QString& path) {
    // The first pattern that matches wins.
    for (const QString& pattern : routePatterns()) {
        if (auto params = matchPattern(pattern, path))
            return RouteMatch{pattern, *params};
    }
    return std::nullopt;
}

int categoryNumberFrom(const QString& segment) {
    bool ok = false;
    const int number = segment.toInt(&ok);
    // For example, "3" gives 3 and "abc" gives 1. "0" and negative numbers parse and are returned
    // as they are.
    return ok ? number : 1;
}
