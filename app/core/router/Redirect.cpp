/*
 * Decides where each session state sends a location, and guards the "from" return address used
 * after sign-in.
 */
#include "core/router/Redirect.h"

#include "core/router/Routes.h"

#include <QStringList>

namespace {
const Location kSplash{Routes::splash, {}};
const Location kWelcome{Routes::welcome, {}};
const Location kVerify{Routes::verify, {}};
const Location kDashboard{Routes::dashboard, {}};

// After sign-in, go back to the page first asked for, but only to a page inside the app and never
// to an entry page (which would bounce straight back here).
Location afterSignIn(const Location& location) {
    const std::optional<QString> from = location.queryValue(QStringLiteral("from"));
    // Only a single leading slash is accepted. For example, "from=//x", "from=jobs" or a missing
    // key all lead to the dashboard.
    if (!from || !from->startsWith(QLatin1Char('/')) || from->startsWith(QStringLiteral("//")))
        return kDashboard;
    const Location target = Location::parse(*from);
    // The parsed target keeps its own query, so "/jobs/42?x=1" returns with x=1. Entry pages are
    // refused because ready would redirect them again.
    return isEntryPage(target.path) ? kDashboard : target;
}
} // namespace

bool isEntryPage(const QString& path) {
    static const QStringList pages{Routes::splash, Routes::welcome, Routes::signIn, Routes::verify};
    return pages.contains(path);
}

bool isSignedOutPage(const QString& path) {
    static const QStringList pages{Routes::welcome, Routes::signIn, Routes::resetPassword, Routes::privacy};
    return pages.contains(path);
}

std::optional<Location> redirectFor(GateState state, const Location& location) {
    const QString& path = location.path;
    switch (state) {
    // While loading, the splash itself stays put. Other entry pages go to a bare splash, and every
    // other page goes to the splash carrying from=<the whole location>. For example, "/jobs/42"
    // becomes "/splash?from=%2Fjobs%2F42" once written with toString.
    case GateState::loading:
        if (path == Routes::splash)
            return std::nullopt;
        if (isEntryPage(path))
            return kSplash;
        return kSplash.withQuery(QStringLiteral("from"), location.toString());
    case GateState::signedOut:
        if (isSignedOutPage(path))
            return std::nullopt;
        return kWelcome;
    case GateState::needsSecondStep:
        // Password reset stays reachable while the second step is pending. Every other page goes
        // to verify.
        if (path == Routes::verify || path == Routes::resetPassword)
            return std::nullopt;
        return kVerify;
    case GateState::ready:
        // A ready session stays on any page that is not an entry page.
        if (!isEntryPage(path))
            return std::nullopt;
        return afterSignIn(location);
    }
    // Reached only for a state value outside the enum.
    return std::nullopt;
}

std::optional<Location> interviewRedirect(const QString& kind, const Location& location) {
    // Only the kinds "mock" and "panel" with a non-empty pathway stay. Anything else, including a
    // missing pathway, goes to the dashboard.
    const bool knownKind = kind == QStringLiteral("mock") || kind == QStringLiteral("panel");
    const std::optional<QString> pathway = location.queryValue(QStringLiteral("pathway"));
    if (knownKind && pathway && !pathway->isEmpty())
        return std::nullopt;
    return kDashboard;
}
