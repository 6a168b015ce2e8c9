/*
 * Tests the verification and auth repositories against the fixture's canned backend server. Each
 * test builds a repository over a non-owning shared pointer to the fixture's client, sets canned
 * replies per route, then checks both the sentence a user would see and the requests that were
 * sent. failureOf turns a task's outcome into one comparable string.
 */
#include "BackendFixture.h"

#include "core/errors/AppFailure.h"
#include "data/AuthRepository.h"
#include "data/VerificationRepository.h"

#include <QJsonArray>

namespace {

using test::CannedReply;
using test::s;

class Repositories : public test::BackendFixture {
  protected:
    // The sentence of the failure `task` ended with, or empty when it succeeded.
    template <typename T> static QString failureOf(QCoro::Task<T> task) {
        // Success gives an empty string, an AppFailure its message, and anything else a fixed
        // marker, so a single EXPECT_EQ covers all three outcomes.
        try {
            test::await(std::move(task));
            return {};
        } catch (const AppFailure& failure) {
            return failure.message();
        } catch (...) {
            return s("<not an AppFailure>");
        }
    }

    std::shared_ptr<BackendClient> shared() {
        // The no-op deleter leaves ownership with the fixture, so a repository dropping its
        // pointer never deletes the client.
        return std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {});
    }
};

TEST_F(Repositories, ACodeSentReplyMustNameWhereAndHowLongInWholeSeconds) {
    signIn();
    VerificationRepository verification(shared());
    const QString unreachable = s("Could not reach Panelwise. Check your connection and try again.");
    struct Case {
        const char* name;
        QJsonValue reply;
        QString failure;
    };
    // Only a text "to" with a whole-number "resend_after" succeeds; 1.5, "60", a missing field or
    // an array reply all give the unreachable sentence.
    const Case cases[] = {
        {"both present", QJsonObject{{s("to"), s("d***@example.org")}, {s("resend_after"), 60}}, QString()},
        {"no destination", QJsonObject{{s("resend_after"), 60}}, unreachable},
        {"destination not a text", QJsonObject{{s("to"), 7}, {s("resend_after"), 60}}, unreachable},
        {"no wait", QJsonObject{{s("to"), s("x")}}, unreachable},
        {"wait as text", QJsonObject{{s("to"), s("x")}, {s("resend_after"), s("60")}}, unreachable},
        {"fractional wait", QJsonObject{{s("to"), s("x")}, {s("resend_after"), 1.5}}, unreachable},
        {"not a map", QJsonArray{1}, unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.set("POST", s("/functions/v1/otp-send"), CannedReply::json(200, c.reply));
        EXPECT_EQ(failureOf(verification.send(s("sign_in"))), c.failure);
    }
    server.set(
        "POST", s("/functions/v1/otp-send"),
        CannedReply::json(200, QJsonObject{{s("to"), s("d***@example.org")}, {s("resend_after"), 60}}));
    // After the table, the good reply is parsed into its fields and the request body is checked
    // for purpose and channel.
    const OtpSent sent = test::await(verification.send(s("sign_in")));
    EXPECT_EQ(sent.to, s("d***@example.org"));
    EXPECT_EQ(sent.resendAfter, std::chrono::seconds(60));
    EXPECT_EQ(server.last().json(),
              QJsonValue(QJsonObject{{s("purpose"), s("sign_in")}, {s("channel"), s("email")}}));
}

TEST_F(Repositories, APasswordResetStopsAtTheFirstRefusedStep) {
    AuthRepository auth(shared());
    // Verification succeeds with a recovery session, then the password update is refused with 422
    // weak_password.
    server.on("POST", s("/auth/v1/verify"), CannedReply::json(200, sessionJson("recovered", "r-1")));
    server.on(
        "PUT", s("/auth/v1/user"),
        CannedReply::json(422, authErrorBody("weak_password", "Password should be at least 12 characters")));
    // The user sees the app's own sentence, not the server's message; the padded email and code
    // are expected to reach the server trimmed.
    EXPECT_EQ(failureOf(auth.resetPassword(s(" doctor@example.org "), s(" 123456 "), s("new password"))),
              s("Choose a stronger password (at least 10 characters)."));
    const QJsonObject verify = server.requestsTo("POST", s("/auth/v1/verify")).first().json().toObject();
    EXPECT_EQ(verify.value(s("email")), s("doctor@example.org"));
    EXPECT_EQ(verify.value(s("token")), s("123456"));
    EXPECT_EQ(verify.value(s("type")), s("recovery"));
    // A refused step never leads to a logout.
    EXPECT_EQ(server.count("POST", s("/auth/v1/logout")), 0);
    // Still signed in by the recovery code with the old password.
    EXPECT_TRUE(shared()->currentSession());
}

TEST_F(Repositories, DeletingTheAccountSendsTheConfirmWordAndSignsOutOnlyAfterTheServerAgreed) {
    signIn();
    AuthRepository auth(shared());
    server.set("POST", s("/functions/v1/delete-account"),
               CannedReply::json(500, QJsonObject{{s("error"), s("boom")}}));
    // A 500 gives the generic sentence, keeps the session, and the request still carries the
    // confirm word.
    EXPECT_EQ(failureOf(auth.deleteAccount()), s("Something went wrong. Please try again."));
    EXPECT_TRUE(shared()->currentSession());
    EXPECT_EQ(server.last().json(), QJsonValue(QJsonObject{{s("confirm"), s("DELETE")}}));

    server.set("POST", s("/functions/v1/delete-account"),
               CannedReply::json(200, QJsonObject{{s("deleted"), true}}));
    server.on("POST", s("/auth/v1/logout"), CannedReply::empty(204));
    // Once the server answers 200, the session is cleared, with the logout route answered by 204.
    EXPECT_EQ(failureOf(auth.deleteAccount()), QString());
    EXPECT_FALSE(shared()->currentSession());
}

} // namespace
