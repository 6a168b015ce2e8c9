/*
 * Checks how backend errors and other thrown values become user-facing AppFailures, and how they
 * are rethrown. The first table pairs a lambda that throws with the kind, code and sentence that
 * BackendFailure::from must return. Each throw is captured into an exception_ptr before mapping,
 * so even a thrown int can be mapped. A second table checks that each rule code gets the same
 * sentence whether it arrives through a data API error or a function error body. The guard test
 * runs a throw inside a coroutine and checks that guardFailures rethrows it as the subclass that
 * matches its kind; AppFailure::from's own fallback and raise() are checked last.
 */
#include "data/BackendFailure.h"
#include "backend/BackendErrors.h"
#include "tests/support/TestSupport.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One mapping case: raise throws the input, and kind, code and message are what from() must
// produce for it; an empty code means the failure carries no rule code.
struct Case {
    const char* name;
    std::function<void()> raise;
    AppFailure::Kind kind;
    QString code;
    QString message;
};

// Expected when a server reply carries no recognised rule code; kUnreachable is expected for
// transport, storage and non-backend exceptions.
const QString kWrong = QStringLiteral("Something went wrong. Please try again.");
const QString kUnreachable =
    QStringLiteral("Could not reach Panelwise. Check your connection and try again.");

// Builds the {"error": code} body from which a function error's rule code is read, as the
// "function rule" and rule-code table cases show.
QJsonObject errorBody(const char* code) {
    return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(code)}};
}

// The two 403 data cases share status and code and differ only in the message: a message that is a
// known rule code gives a Rule failure with that code, while "permission denied" gives an Auth
// failure with no code.
std::vector<Case> cases() {
    using K = AppFailure::Kind;
    return {
        {"app failure unchanged",
         [] { throw RuleFailure(QStringLiteral("own"), QStringLiteral("Own words.")); }, K::Rule,
         QStringLiteral("own"), QStringLiteral("Own words.")},
        {"auth invalid credentials",
         [] { throw AuthError(400, QStringLiteral("invalid_credentials"), {}); },
         K::Auth,
         {},
         QStringLiteral("Email or password is incorrect.")},
        {"auth not confirmed",
         [] { throw AuthError(400, QStringLiteral("email_not_confirmed"), {}); },
         K::Auth,
         {},
         QStringLiteral("Please confirm your email address first \u2014 check your inbox.")},
        {"auth exists",
         [] { throw AuthError(422, QStringLiteral("user_already_exists"), {}); },
         K::Auth,
         {},
         QStringLiteral("An account already exists for this email. Sign in instead.")},
        {"auth weak",
         [] { throw AuthError(422, QStringLiteral("weak_password"), {}); },
         K::Auth,
         {},
         QStringLiteral("Choose a stronger password (at least 10 characters).")},
        {"auth other code",
         [] { throw AuthError(429, QStringLiteral("over_request_rate_limit"), {}); },
         K::Auth,
         {},
         QStringLiteral("Sign-in failed. Please try again.")},
        {"auth no code",
         [] { throw AuthError(500, {}, {}); },
         K::Auth,
         {},
         QStringLiteral("Sign-in failed. Please try again.")},
        {"data rule code",
         [] { throw DataApiError(400, QStringLiteral("P0001"), QStringLiteral("wrong_code")); }, K::Rule,
         QStringLiteral("wrong_code"), QStringLiteral("That code is not right.")},
        {"data rule wins over 42501",
         [] { throw DataApiError(403, QStringLiteral("42501"), QStringLiteral("locked")); }, K::Rule,
         QStringLiteral("locked"),
         QStringLiteral("Too many wrong codes. Verification is locked for 30 minutes.")},
        {"data access denied",
         [] { throw DataApiError(403, QStringLiteral("42501"), QStringLiteral("permission denied")); },
         K::Auth,
         {},
         QStringLiteral("You do not have access to that.")},
        {"data other",
         [] { throw DataApiError(404, QStringLiteral("PGRST205"), QStringLiteral("no table")); },
         K::Network,
         {},
         kWrong},
        {"function rule", [] { throw FunctionError(429, errorBody("cooldown"), false); }, K::Rule,
         QStringLiteral("cooldown"), QStringLiteral("Please wait a minute before asking for another code.")},
        {"function report limit", [] { throw FunctionError(429, errorBody("report_limit"), false); }, K::Rule,
         QStringLiteral("report_limit"),
         QStringLiteral("You have sent several reports. Please try again in an hour.")},
        {"function unknown rule",
         [] { throw FunctionError(400, errorBody("mystery"), false); },
         K::Network,
         {},
         kWrong},
        {"function details not a map",
         [] { throw FunctionError(500, QJsonValue(QStringLiteral("oops")), false); },
         K::Network,
         {},
         kWrong},
        {"function error not text",
         [] {
             // The error value is a number rather than text, so no rule code can be read and the
             // case falls back to the generic Network sentence.
             throw FunctionError(400, QJsonObject{{QStringLiteral("error"), 3}}, false);
         },
         K::Network,
         {},
         kWrong},
        {"function error missing",
         [] { throw FunctionError(400, QJsonObject{}, true); },
         K::Network,
         {},
         kWrong},
        {"transport",
         [] { throw TransportError(QStringLiteral("connection refused")); },
         K::Network,
         {},
         kUnreachable},
        {"storage",
         [] { throw StorageError(400, QStringLiteral("409"), QStringLiteral("KeyAlreadyExists"), {}); },
         K::Network,
         {},
         kUnreachable},
        {"anything else", [] { throw std::runtime_error("malformed reply"); }, K::Network, {}, kUnreachable},
        {"not even an exception", [] { throw 42; }, K::Network, {}, kUnreachable},
    };
}

// Runs the cases in order; SCOPED_TRACE labels any mismatch with the case name.
TEST(BackendFailureFrom, MapsEveryKindOfError) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Filled from a catch-all so that non-exception throws such as 42 still reach from() as an
        // exception_ptr.
        std::exception_ptr thrown;
        try {
            c.raise();
        } catch (...) {
            thrown = std::current_exception();
        }
        const AppFailure failure = BackendFailure::from(thrown);
        EXPECT_EQ(failure.kind(), c.kind);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_EQ(failure.message(), c.message);
        // Whatever the input, the mapped failure must give the user a sentence to read.
        EXPECT_FALSE(failure.message().isEmpty());
    }
}

// For a data API error, the rule code rides in the third argument next to the code "P0001"; for a
// function error, it rides in the body's "error" field.
TEST(BackendFailureFrom, EveryRuleCodeHasItsSentence) {
    const std::vector<std::pair<const char*, const char*>> table{
        {"cooldown", "Please wait a minute before asking for another code."},
        {"rate_limited", "Too many codes requested. Try again in an hour."},
        {"locked", "Too many wrong codes. Verification is locked for 30 minutes."},
        {"wrong_code", "That code is not right."},
        {"expired", "That code has expired. Ask for a new one."},
        {"too_many_attempts", "Too many tries for this code. Ask for a new one."},
        {"report_limit", "You have sent several reports. Please try again in an hour."},
        {"delivery_failed", "The email could not be sent. Please try again."},
        {"no_code", "Ask for a new code."},
    };
    // Both routes must give the same sentence; only the function route's code is compared here.
    for (const auto& [code, sentence] : table) {
        const QString c = QString::fromUtf8(code);
        const AppFailure viaData =
            BackendFailure::from(std::make_exception_ptr(DataApiError(400, QStringLiteral("P0001"), c)));
        const AppFailure viaFunction =
            BackendFailure::from(std::make_exception_ptr(FunctionError(400, errorBody(code), false)));
        EXPECT_EQ(viaData.message(), QString::fromUtf8(sentence)) << code;
        EXPECT_EQ(viaFunction.message(), QString::fromUtf8(sentence)) << code;
        EXPECT_EQ(viaFunction.code(), c);
    }
}

// The guard must rethrow each failure as the type of its kind: a caller that catches only
// RuleFailure (to react to one rule code) or only NetworkFailure (to retry) must see it.
QCoro::Task<int> failWith(std::function<void()> raise) {
    // A zero-length sleep makes the task suspend once, so raise() runs after a resume inside the
    // coroutine rather than while the task is first being created.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    raise();
    co_return 0;
}

// Each case is caught by catch clauses for the three subclasses in turn; only a failure rethrown
// with its subclass intact sets caughtAs.
TEST(BackendFailureGuard, RethrowsEachFailureAsTheTypeOfItsKind) {
    struct GuardCase {
        const char* name;
        std::function<void()> raise;
        AppFailure::Kind kind;
    };
    const std::vector<GuardCase> table{
        {"function rule", [] { throw FunctionError(400, errorBody("wrong_code"), false); },
         AppFailure::Kind::Rule},
        {"auth", [] { throw AuthError(400, QStringLiteral("invalid_credentials"), {}); },
         AppFailure::Kind::Auth},
        {"transport", [] { throw TransportError(QStringLiteral("refused")); }, AppFailure::Kind::Network},
        {"repository's own rule", [] { throw RuleFailure(QStringLiteral("own"), QStringLiteral("Own.")); },
         AppFailure::Kind::Rule},
    };
    for (const GuardCase& c : table) {
        SCOPED_TRACE(c.name);
        // Stays empty when only the final AppFailure clause matches, which makes the assertion
        // below fail.
        std::optional<AppFailure::Kind> caughtAs;
        QString code;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                // The lambda copies raise so that the factory does not depend on the loop
                // variable's lifetime.
                co_await guardFailures([raise = c.raise] { return failWith(raise); });
            } catch (const RuleFailure& f) {
                caughtAs = AppFailure::Kind::Rule;
                code = f.code();
            } catch (const AuthFailure&) {
                caughtAs = AppFailure::Kind::Auth;
            } catch (const NetworkFailure&) {
                caughtAs = AppFailure::Kind::Network;
            } catch (const AppFailure&) {
                // A sliced failure lands here, which is the fault this test is for.
            }
        };
        // test::await drives the coroutine to completion, so caughtAs and code are settled before
        // they are checked.
        test::await(run());
        ASSERT_TRUE(caughtAs.has_value());
        EXPECT_EQ(*caughtAs, c.kind);
        // A rethrown rule failure must keep its code, because callers that react to one rule
        // compare that code.
        if (c.kind == AppFailure::Kind::Rule) {
            EXPECT_FALSE(code.isEmpty());
        }
    }
}

// AppFailure::from keeps an existing RuleFailure's code and message, and maps a plain
// runtime_error to Network with the unreachable sentence.
TEST(AppFailureFrom, KeepsTheKindAndSaysUnreachableForAnythingElse) {
    const AppFailure rule =
        AppFailure::from(std::make_exception_ptr(RuleFailure(QStringLiteral("x"), QStringLiteral("X."))));
    EXPECT_TRUE(rule.isRule(QStringLiteral("x")));
    EXPECT_EQ(rule.message(), QStringLiteral("X."));
    const AppFailure other = AppFailure::from(std::make_exception_ptr(std::runtime_error("raw")));
    EXPECT_EQ(other.kind(), AppFailure::Kind::Network);
    EXPECT_EQ(other.message(),
              QStringLiteral("Could not reach Panelwise. Check your connection and try again."));
    // raise() must throw the RuleFailure subclass, not a plain AppFailure, so the specific catch
    // clause matches.
    try {
        rule.raise();
        FAIL() << "raise() returned";
    } catch (const RuleFailure& f) {
        EXPECT_EQ(f.code(), QStringLiteral("x"));
    }
}

} // namespace
