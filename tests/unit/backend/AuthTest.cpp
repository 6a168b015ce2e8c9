/*
 * Tests BackendClient's auth calls against a recording fake server. It checks the exact request
 * each call sends, including method, path, query, body, headers and bearer token. It also covers
 * how a session is kept, persisted and announced as an AuthEvent, and how error replies are
 * decoded into AuthError or TransportError. Further tests check that sign-out clears the session
 * whatever the server answers, and how login-callback app links are parsed. The parameterised
 * suites index case tables by position, so each row runs as its own test.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <functional>

using namespace test;

namespace {

// One auth call with the reply to serve and the request it must produce; a call may sign in first,
// and calls that are not signed in are expected to carry the anonymous key as bearer.
struct AuthShape {
    const char* name;
    bool signedIn; // sign in first
    QByteArray method;
    const char* path;
    CannedReply reply;
    std::function<QCoro::Task<void>(BackendClient&)> call;
    QList<std::pair<QString, QString>> query;
    QJsonValue body;    // Undefined: no body expected
    const char* bearer; // expected token after "Bearer "
};

// These overloads turn session-returning calls into Task<void>, so that each row's call has the
// same type; awaiting the task still rethrows any error.
QCoro::Task<void> drop(QCoro::Task<Session> task) {
    co_await std::move(task);
}
QCoro::Task<void> drop(QCoro::Task<std::optional<Session>> task) {
    co_await std::move(task);
}

class AuthShapes : public BackendFixture, public ::testing::WithParamInterface<int> {};

std::vector<AuthShape> authShapes() {
    // The reply carries access-2, but signed-in rows expect access-1 as bearer, because the token
    // is read from the session signIn() made before the call.
    const QJsonObject session{{s("access_token"), s("access-2")},
                              {s("refresh_token"), s("refresh-2")},
                              {s("expires_in"), 3600},
                              {s("token_type"), s("bearer")},
                              {s("user"), BackendFixture::user()}};
    return {
        {"password sign-in",
         false,
         "POST",
         "/auth/v1/token",
         CannedReply::json(200, session),
         [](BackendClient& c) { return drop(c.signInWithPassword(s("a@b.org"), s("pw & = +"))); },
         {{s("grant_type"), s("password")}},
         QJsonObject{{s("email"), s("a@b.org")}, {s("password"), s("pw & = +")}},
         BackendFixture::kAnonKey},
        {"sign-up",
         false,
         "POST",
         "/auth/v1/signup",
         CannedReply::json(200, BackendFixture::user()),
         [](BackendClient& c) { return drop(c.signUp(s("a@b.org"), s("long enough pw"))); },
         {{s("redirect_to"), s("panelwise://login-callback")}},
         QJsonObject{
             {s("email"), s("a@b.org")}, {s("password"), s("long enough pw")}, {s("data"), QJsonObject{}}},
         BackendFixture::kAnonKey},
        {"recovery code request",
         false,
         "POST",
         "/auth/v1/recover",
         CannedReply::json(200, QJsonObject{}),
         [](BackendClient& c) { return c.requestRecoveryCode(s("a@b.org")); },
         {},
         QJsonObject{{s("email"), s("a@b.org")}},
         BackendFixture::kAnonKey},
        {"recovery code verification",
         false,
         "POST",
         "/auth/v1/verify",
         CannedReply::json(200, session),
         [](BackendClient& c) { return drop(c.verifyRecoveryCode(s("a@b.org"), s("123456"))); },
         {},
         QJsonObject{{s("email"), s("a@b.org")}, {s("token"), s("123456")}, {s("type"), s("recovery")}},
         BackendFixture::kAnonKey},
        {"password change",
         true,
         "PUT",
         "/auth/v1/user",
         CannedReply::json(200, BackendFixture::user()),
         [](BackendClient& c) { return c.updatePassword(s("a new long password")); },
         {},
         QJsonObject{{s("password"), s("a new long password")}},
         "access-1"},
        {"sign-out",
         true,
         "POST",
         "/auth/v1/logout",
         CannedReply::empty(204),
         [](BackendClient& c) { return c.signOut(); },
         {{s("scope"), s("global")}},
         QJsonValue(QJsonValue::Undefined),
         "access-1"},
    };
}

TEST_P(AuthShapes, SendsTheDocumentedRequest) {
    const AuthShape shape = authShapes().at(GetParam());
    SCOPED_TRACE(shape.name);
    if (shape.signedIn)
        signIn();
    server.set(shape.method, s(shape.path), shape.reply);

    // Each row's call completes against its single canned reply before the recorded request is
    // examined.
    test::await(shape.call(*client));

    // Exactly one request is allowed, so the call must not add a refresh or a user fetch.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.last();
    EXPECT_EQ(request.method, shape.method);
    EXPECT_EQ(request.path, s(shape.path));
    EXPECT_EQ(request.query, shape.query);
    // An undefined body in the row means the request must have an empty body, not an empty JSON
    // object.
    if (shape.body.isUndefined())
        EXPECT_TRUE(request.body.isEmpty());
    else
        EXPECT_EQ(request.json(), shape.body);
    // These headers are expected on each auth request, whichever key is used as bearer.
    EXPECT_EQ(request.header("apikey"), kAnonKey);
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + shape.bearer);
    EXPECT_EQ(request.header("x-client-info"), "panelwise-desktop/1.0.0");
    EXPECT_EQ(request.header("x-supabase-api-version"), "2024-01-01");
}

// authShapes() is built once here just to count the rows, and again in each test to fetch its own
// row.
INSTANTIATE_TEST_SUITE_P(Auth, AuthShapes, ::testing::Range(0, static_cast<int>(authShapes().size())));

using Auth = BackendFixture;

// expiresAt is the current time plus expires_in, so 3600 gives now() + 3600. The session is also
// written to the store and announced once as SignedIn.
TEST_F(Auth, PasswordSignInKeepsTheSessionAndAnnouncesIt) {
    server.on("POST", s("/auth/v1/token"),
              CannedReply::json(200, sessionJson("access-1", "refresh-1", 3600)));
    const Session session = test::await(client->signInWithPassword(s("doctor@example.org"), s("pw")));
    EXPECT_EQ(session.accessToken, s("access-1"));
    EXPECT_EQ(session.expiresAt, now() + 3600);
    EXPECT_EQ(session.userId(), s("user-1"));
    ASSERT_TRUE(client->currentSession());
    EXPECT_EQ(client->currentSession()->refreshToken, s("refresh-1"));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedIn});
    ASSERT_TRUE(store.contains(s("panelwise.session")));
    EXPECT_TRUE(client->sessionPersisted());
}

// When sign-up returns a full session, the user is signed in at once, just as with a password
// sign-in.
TEST_F(Auth, SignUpWithoutConfirmationReturnsTheSession) {
    server.on("POST", s("/auth/v1/signup"), CannedReply::json(200, sessionJson("access-1", "refresh-1")));
    const auto session = test::await(client->signUp(s("a@b.org"), s("long enough pw")));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->accessToken, s("access-1"));
    EXPECT_TRUE(client->currentSession());
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedIn});
}

// A bare user object with confirmation_sent_at means confirmation is pending: no session is
// returned or kept, and no event is raised.
TEST_F(Auth, SignUpAwaitingConfirmationReturnsNoSession) {
    QJsonObject bare = user();
    bare.insert(s("confirmation_sent_at"), s("2026-12-15T12:00:00Z"));
    server.on("POST", s("/auth/v1/signup"), CannedReply::json(200, bare));
    EXPECT_FALSE(test::await(client->signUp(s("a@b.org"), s("long enough pw"))));
    EXPECT_FALSE(client->currentSession());
    EXPECT_TRUE(events.empty());
}

// Verifying a recovery code stores the returned session but raises PasswordRecovery instead of
// SignedIn.
TEST_F(Auth, RecoveryVerificationAnnouncesPasswordRecovery) {
    server.on("POST", s("/auth/v1/verify"), CannedReply::json(200, sessionJson("access-r", "refresh-r")));
    test::await(client->verifyRecoveryCode(s("a@b.org"), s("123456")));
    EXPECT_EQ(client->currentSession()->accessToken, s("access-r"));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::PasswordRecovery});
}

// Only the user object is replaced; the tokens from signIn stay as they were, and UserUpdated is
// raised.
TEST_F(Auth, PasswordChangeUpdatesTheUserAndAnnouncesIt) {
    signIn();
    QJsonObject updated = user();
    updated.insert(s("updated_at"), s("2026-12-15T13:00:00Z"));
    server.on("PUT", s("/auth/v1/user"), CannedReply::json(200, updated));
    test::await(client->updatePassword(s("a new long password")));
    EXPECT_EQ(client->currentSession()->user.value(s("updated_at")).toString(), s("2026-12-15T13:00:00Z"));
    EXPECT_EQ(client->currentSession()->accessToken, s("access-1"));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::UserUpdated});
}

// With no session, the call fails as AuthError before anything is sent.
TEST_F(Auth, PasswordChangeWithoutSessionIsAnAuthError) {
    EXPECT_THROW(test::await(client->updatePassword(s("a new long password"))), AuthError);
    EXPECT_TRUE(server.requests().isEmpty());
}

struct AuthErrorCase {
    const char* name;
    CannedReply reply;
    int status;
    const char* code;
    const char* message;
};

class AuthErrors : public BackendFixture, public ::testing::WithParamInterface<int> {};

// The rows cover the body shapes the decoder accepts: code and message; the older error and
// error_description; msg with the code only in an x-sb-error-code header; and no code at all,
// which leaves the code empty.
std::vector<AuthErrorCase> authErrorCases() {
    return {
        {"versioned body",
         CannedReply::json(400,
                           BackendFixture::authErrorBody("invalid_credentials", "Invalid login credentials")),
         400, "invalid_credentials", "Invalid login credentials"},
        {"weak password",
         CannedReply::json(
             422, QJsonObject{{s("code"), s("weak_password")},
                              {s("message"), s("Too short")},
                              {s("weak_password"), QJsonObject{{s("reasons"), QJsonArray{s("length")}}}}}),
         422, "weak_password", "Too short"},
        {"legacy body",
         CannedReply::json(
             400, QJsonObject{{s("error"), s("invalid_grant")}, {s("error_description"), s("Bad grant")}}),
         400, "invalid_grant", "Bad grant"},
        {"code only in header",
         CannedReply::json(429, QJsonObject{{s("msg"), s("Slow down")}})
             .withHeader("x-sb-error-code", "over_request_rate_limit"),
         429, "over_request_rate_limit", "Slow down"},
        {"no code", CannedReply::json(500, QJsonObject{{s("message"), s("boom")}}), 500, "", "boom"},
    };
}

TEST_P(AuthErrors, AreDecodedFromTheBody) {
    const AuthErrorCase c = authErrorCases().at(GetParam());
    SCOPED_TRACE(c.name);
    server.on("POST", s("/auth/v1/token"), c.reply);
    try {
        test::await(client->signInWithPassword(s("a@b.org"), s("pw")));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.status, c.status);
        EXPECT_EQ(error.code, s(c.code));
        EXPECT_EQ(error.message, s(c.message));
    }
    // A failed sign-in must not leave a session behind.
    EXPECT_FALSE(client->currentSession());
}

INSTANTIATE_TEST_SUITE_P(Auth, AuthErrors, ::testing::Range(0, static_cast<int>(authErrorCases().size())));

// Replies that are not JSON, such as an HTML gateway page or a malformed body with status 200,
// become TransportError, not AuthError.
TEST_F(Auth, AnUndecodableAnswerIsATransportError) {
    server.on("POST", s("/auth/v1/token"), CannedReply::text(502, "<html>bad gateway</html>", "text/html"));
    EXPECT_THROW(test::await(client->signInWithPassword(s("a@b.org"), s("pw"))), TransportError);
    server.set("POST", s("/auth/v1/token"), CannedReply::text(200, "{not json", "application/json"));
    EXPECT_THROW(test::await(client->signInWithPassword(s("a@b.org"), s("pw"))), TransportError);
}

class SignOutAnswers : public BackendFixture, public ::testing::WithParamInterface<int> {};

// Whatever the status, or on a dropped connection, the local session, its stored copy and the
// SignedOut event still follow.
TEST_P(SignOutAnswers, ClearTheSessionWhateverTheServiceSays) {
    signIn();
    const int status = GetParam();
    if (status == 0)
        server.on("POST", s("/auth/v1/logout"), CannedReply::dropped());
    else
        server.on("POST", s("/auth/v1/logout"),
                  CannedReply::json(status, authErrorBody("session_not_found", "gone")));
    test::await(client->signOut());
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(store.contains(s("panelwise.session")));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedOut});
    // At least one request, because a dropped connection may be sent again by the network layer.
    EXPECT_GE(server.count("POST", s("/auth/v1/logout")), 1);
}

// 0 stands for a dropped connection.
INSTANTIATE_TEST_SUITE_P(Auth, SignOutAnswers, ::testing::Values(204, 401, 403, 404, 0));

// The held reply never arrives; the 200 ms timeout ends the request, and sign-out still clears the
// session and announces it.
TEST_F(Auth, SignOutAfterTheConnectionFailsStillSignsOut) {
    signIn();
    client->setRequestTimeout(std::chrono::milliseconds(200));
    server.on("POST", s("/auth/v1/logout"), CannedReply::held());
    test::await(client->signOut());
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedOut});
}

// The link's fragment supplies the tokens, and its expires_at is used as given. The user is
// fetched with the link's access token before the session is kept.
TEST_F(Auth, AppLinkWithASessionFetchesTheUserAndSignsIn) {
    server.on("GET", s("/auth/v1/user"), CannedReply::json(200, user("user-9")));
    const qint64 expiresAt = now() + 3600;
    const QString link = s("panelwise://login-callback#access_token=link-access&expires_at=") +
                         QString::number(expiresAt) +
                         s("&expires_in=3600&refresh_token=link-refresh&token_type=bearer&type=signup");
    EXPECT_TRUE(test::await(client->handleAppLink(link)));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.last().header("authorization"), "Bearer link-access");
    EXPECT_EQ(server.last().header("x-supabase-api-version"), "2024-01-01");
    ASSERT_TRUE(client->currentSession());
    EXPECT_EQ(client->currentSession()->accessToken, s("link-access"));
    EXPECT_EQ(client->currentSession()->refreshToken, s("link-refresh"));
    EXPECT_EQ(client->currentSession()->expiresAt, expiresAt);
    EXPECT_EQ(client->currentSession()->userId(), s("user-9"));
    EXPECT_TRUE(store.contains(s("panelwise.session")));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedIn});
}

// With no expires_at, expiry is counted from now: expires_in=600 gives now() + 600. A slash after
// the callback host is also accepted.
TEST_F(Auth, AppLinkWithOnlyALifetimeCountsFromNow) {
    server.on("GET", s("/auth/v1/user"), CannedReply::json(200, user()));
    EXPECT_TRUE(test::await(client->handleAppLink(
        s("panelwise://login-callback/#access_token=a&expires_in=600&refresh_token=r"))));
    EXPECT_EQ(client->currentSession()->expiresAt, now() + 600);
}

// If the user fetch refuses the link's token, nothing is kept and no event is raised.
TEST_F(Auth, AppLinkWithARefusedTokenIsAnAuthError) {
    server.on("GET", s("/auth/v1/user"), CannedReply::json(403, authErrorBody("bad_jwt", "invalid JWT")));
    EXPECT_THROW(test::await(client->handleAppLink(
                     s("panelwise://login-callback#access_token=forged&expires_in=3600&refresh_token=r"))),
                 AuthError);
    EXPECT_FALSE(client->currentSession());
    EXPECT_TRUE(events.empty());
}

// The error_code field, not error, becomes the code, and + in the description is read as a space;
// no request is sent.
TEST_F(Auth, AppLinkWithAnErrorThrowsItsCodeAndDescription) {
    try {
        test::await(
            client->handleAppLink(s("panelwise://login-callback#error=access_denied&error_code=otp_expired"
                                    "&error_description=Email+link+is+invalid+or+has+expired")));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.code, s("otp_expired"));
        EXPECT_EQ(error.message, s("Email link is invalid or has expired"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(client->currentSession());
}

// A different host or scheme, a deeper path, a missing fragment or text that is not a link all
// return false, without any request or event.
TEST_F(Auth, OtherLinksAreNotAuthCallbacks) {
    for (const char* link : {"panelwise://other#access_token=a&expires_in=1&refresh_token=r",
                             "https://login-callback#access_token=a&expires_in=1&refresh_token=r",
                             "panelwise://login-callback/deeper#access_token=a&expires_in=1&refresh_token=r",
                             "panelwise://login-callback", "not a link at all"}) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(test::await(client->handleAppLink(s(link))));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(events.empty());
}

} // namespace
