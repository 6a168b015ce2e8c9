/*
 * Checks the router's decision functions. redirectFor maps a gate state and a parsed Location
 * either to no redirect, meaning the user stays, or to a target Location. interviewRedirect guards
 * interview pages, Location parses and re-encodes paths with query strings, and matchRoute
 * resolves paths against route patterns with named parameters. Every Location is built from text
 * through Location::parse and compared through toString, so encoding and decision are checked
 * together. The loading-then-ready test chains two calls: the splash target made while loading
 * carries a from parameter that the ready state decodes back into the first page.
 */
#include "core/router/Redirect.h"
#include "core/router/Location.h"
#include "core/router/RouteTable.h"

#include <gtest/gtest.h>

namespace {

// Lets table rows compare text: an empty optional means no redirect; otherwise the target is
// rendered back through toString, percent-encoded query included.
std::optional<QString> redirect(GateState state, const char* location) {
    auto target = redirectFor(state, Location::parse(QString::fromUtf8(location)));
    if (!target)
        return std::nullopt;
    return target->toString();
}

// One row of the redirect table. expected stays a const char* so rows can be written as literals,
// and it becomes a QString only at comparison.
struct Case {
    GateState state;
    const char* location;
    std::optional<const char*> expected; // none: stays
};

TEST(RedirectFor, EveryStateAndPage) {
    using G = GateState;
    // The rows expect these rules. While loading, entry pages go to a bare /splash, and other
    // pages are remembered with their own query encoded into from (/jobs?x=1 gives
    // from=%2Fjobs%3Fx%3D1). Once ready, a from value is followed only if it decodes to a path
    // with one leading slash, not two, that is not an entry page. Otherwise, as with an empty
    // from, the target is /dashboard.
    const std::vector<Case> cases{
        // loading: the splash holds everything, remembering where the user wanted to go
        {G::loading, "/splash", std::nullopt},
        {G::loading, "/splash?from=%2Fjobs", std::nullopt},
        {G::loading, "/welcome", "/splash"},
        {G::loading, "/sign-in", "/splash"},
        {G::loading, "/verify", "/splash"},
        {G::loading, "/dashboard", "/splash?from=%2Fdashboard"},
        {G::loading, "/jobs?x=1", "/splash?from=%2Fjobs%3Fx%3D1"},
        {G::loading, "/privacy", "/splash?from=%2Fprivacy"},
        // signed out: only the public pages
        {G::signedOut, "/welcome", std::nullopt},
        {G::signedOut, "/sign-in?new=1", std::nullopt},
        {G::signedOut, "/reset-password?email=a%40b.com", std::nullopt},
        {G::signedOut, "/privacy", std::nullopt},
        {G::signedOut, "/splash", "/welcome"},
        {G::signedOut, "/verify", "/welcome"},
        {G::signedOut, "/dashboard", "/welcome"},
        {G::signedOut, "/jobs/42?x=1", "/welcome"},
        // second step outstanding: only the code page and the reset page
        {G::needsSecondStep, "/verify", std::nullopt},
        {G::needsSecondStep, "/reset-password", std::nullopt},
        {G::needsSecondStep, "/privacy", "/verify"},
        {G::needsSecondStep, "/dashboard", "/verify"},
        {G::needsSecondStep, "/welcome", "/verify"},
        // ready: never the entry pages again
        {G::ready, "/dashboard", std::nullopt},
        {G::ready, "/privacy", std::nullopt},
        {G::ready, "/reset-password", std::nullopt},
        {G::ready, "/splash", "/dashboard"},
        {G::ready, "/verify", "/dashboard"},
        {G::ready, "/welcome", "/dashboard"},
        {G::ready, "/sign-in?from=%2Fjobs%2F42", "/jobs/42"},
        {G::ready, "/splash?from=%2Fjobs%3Fx%3D1", "/jobs?x=1"},
        {G::ready, "/sign-in?from=%2F%2Fevil.example", "/dashboard"},
        {G::ready, "/sign-in?from=jobs%2F42", "/dashboard"},
        {G::ready, "/sign-in?from=%2Fwelcome", "/dashboard"},
        {G::ready, "/splash?from=%2Fverify%3Fx%3D1", "/dashboard"},
        {G::ready, "/sign-in?from=", "/dashboard"},
    };
    for (const Case& c : cases) {
        // All rows share one loop and one set of EXPECTs, so the trace labels each failure with
        // the state's number and the location.
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " at " << c.location);
        const auto got = redirect(c.state, c.location);
        // Comparing optional with optional makes a row that expects a redirect also fail when none
        // is returned, and the reverse.
        if (c.expected)
            EXPECT_EQ(got, QString::fromUtf8(*c.expected));
        else
            EXPECT_EQ(got, std::nullopt);
    }
}

// The query here holds an encoded ampersand inside a value (a%26b), so from has to carry the whole
// query intact through encode and decode.
TEST(RedirectFor, LoadingThenReadyReturnsToTheFirstPageAskedFor) {
    const Location wanted = Location::parse(QStringLiteral("/jobs?x=1&y=a%26b"));
    const auto held = redirectFor(GateState::loading, wanted);
    ASSERT_TRUE(held);
    // The ready call gets the splash Location itself, as navigation would after the first
    // redirect, not the page first asked for.
    const auto released = redirectFor(GateState::ready, *held);
    ASSERT_TRUE(released);
    // Compares Location values, not strings, so the decoded from must give the same path and query
    // pairs.
    EXPECT_EQ(*released, wanted);
}

// A mock or panel kind with a non-empty pathway value stays. A missing or empty pathway, or a kind
// such as solo, is sent to /dashboard.
TEST(InterviewRedirect, NeedsAKnownKindAndAPathway) {
    struct C {
        const char* kind;
        const char* location;
        bool stays;
    };
    for (const C& c : std::vector<C>{{"mock", "/interview/mock?pathway=st3", true},
                                     {"panel", "/interview/panel?pathway=trust_grade", true},
                                     {"mock", "/interview/mock", false},
                                     {"mock", "/interview/mock?pathway=", false},
                                     {"solo", "/interview/solo?pathway=st3", false}}) {
        const auto target =
            interviewRedirect(QString::fromUtf8(c.kind), Location::parse(QString::fromUtf8(c.location)));
        // stays is true exactly when no redirect is returned.
        EXPECT_EQ(!target.has_value(), c.stays) << c.location;
        if (target)
            EXPECT_EQ(target->toString(), QStringLiteral("/dashboard"));
    }
}

// parse then toString must give back the input text exactly: escapes such as %2B, %40 and %26
// inside values keep their encoding, and query order is kept.
TEST(Location, ParsesAndEncodesRoundTrip) {
    for (const char* text :
         {"/", "/jobs", "/jobs/42?x=1", "/reset-password?email=a%2Bb%40c.com",
          "/splash?from=%2Fjobs%3Fx%3D1%26y%3D2", "/practice?pathway=st3&specialty=cardiology"}) {
        const QString original = QString::fromUtf8(text);
        EXPECT_EQ(Location::parse(original).toString(), original);
    }
    // For a repeated key, queryValue returns the first value (1, not 2). Values come back decoded
    // (%20 becomes a space), and an absent key gives none.
    const Location l = Location::parse(QStringLiteral("/x?a=1&b=two%20words&a=2"));
    EXPECT_EQ(l.queryValue(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(l.queryValue(QStringLiteral("b")), QStringLiteral("two words"));
    EXPECT_EQ(l.queryValue(QStringLiteral("c")), std::nullopt);
}

// A :name segment captures that path segment into params, and a trailing slash still matches
// (/jobs/ matches /jobs). Extra segments, or /questions with no id, match nothing.
TEST(RouteTable, MatchesPathsAndParameters) {
    struct C {
        const char* path;
        const char* pattern; // nullptr: not found
        std::vector<std::pair<const char*, const char*>> params;
    };
    for (const C& c : std::vector<C>{
             {"/dashboard", "/dashboard", {}},
             {"/practice", "/practice", {}},
             {"/practice/st3/4", "/practice/:pathway/:category", {{"pathway", "st3"}, {"category", "4"}}},
             {"/questions/q-1", "/questions/:id", {{"id", "q-1"}}},
             {"/questions/q-1/practise", "/questions/:id/practise", {{"id", "q-1"}}},
             {"/interview/mock", "/interview/:kind", {{"kind", "mock"}}},
             {"/jobs/42", "/jobs/:id", {{"id", "42"}}},
             {"/jobs/", "/jobs", {}},
             {"/nowhere", nullptr, {}},
             {"/questions", nullptr, {}},
             {"/jobs/42/extra", nullptr, {}},
         }) {
        const auto match = matchRoute(QString::fromUtf8(c.path));
        // A null pattern means matchRoute must return nothing for that path.
        if (!c.pattern) {
            EXPECT_FALSE(match) << c.path;
            continue;
        }
        // ASSERT ends the test here, so match is never dereferenced when it is empty.
        ASSERT_TRUE(match) << c.path;
        EXPECT_EQ(match->pattern, QString::fromUtf8(c.pattern));
        for (const auto& [k, v] : c.params)
            EXPECT_EQ(match->params.value(QString::fromUtf8(k)), QString::fromUtf8(v));
    }
}

// Digits are read as the number, and any non-numeric text, the empty string included, gives 1.
TEST(RouteTable, CategoryNumberFallsBackToOne) {
    EXPECT_EQ(categoryNumberFrom(QStringLiteral("4")), 4);
    EXPECT_EQ(categoryNumberFrom(QStringLiteral("leadership")), 1);
    EXPECT_EQ(categoryNumberFrom(QStringLiteral("")), 1);
}

} // namespace
