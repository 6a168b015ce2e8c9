/*
 * Takes one account all the way in with the real BackendClient against a real local server. The
 * server gets no --confirm-email off, and the first checks show confirmation in force. Sign-up
 * gives no session, and password sign-in fails until the emailed link is opened without following
 * its redirect and the callback is handed to handleAppLink. After a password sign-in the second
 * factor reads false. An emailed six-digit code sets it true, while a wrong code comes back as a
 * FunctionError. Refresh rotates the token, and sign-out clears the stored session.
 */
#include "tests/support/ServerProcess.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "tests/support/FakeSecureStore.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const char* kAnonKey = "e2e-anon-key";

// One account's whole way in, with the real client against the real local server: sign up,
// confirm by the emailed link, sign in, and pass the emailed second step.
TEST(BackendAgainstLocalServer, SignUpConfirmSignInAndPassTheSecondStep) {
    test::ServerProcess server({QStringLiteral("--anon-key"), s(kAnonKey)});
    ASSERT_TRUE(server.running());

    BackendSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.anonKey = s(kAnonKey);
    settings.confirmLink = s("panelwise://login-callback");
    test::FakeSecureStore store;
    QtClock clock; // the server keeps real time, so must we
    BackendClient client(settings, &store, clock);
    std::vector<AuthEvent> events;
    // Records every auth event, so the first and last can be checked at the end.
    QObject::connect(&client, &BackendClient::authStateChanged, &client,
                     [&](AuthEvent e) { events.push_back(e); });
    test::await(client.initialize());

    const QString email = QStringLiteral("doctor.%1@example.org").arg(QDateTime::currentMSecsSinceEpoch());
    const QString password = s("correct-horse-battery");

    // Confirmation is on: no session until the emailed link is followed.
    EXPECT_FALSE(test::await(client.signUp(email, password)));
    EXPECT_THROW(test::await(client.signInWithPassword(email, password)), AuthError);

    const auto confirmation = server.lastMail(email, s("Confirm"));
    ASSERT_TRUE(confirmation);
    // Picks the first http or https URL in the body whose path contains /auth/v1/verify.
    static const QRegularExpression linkPattern(s("(https?://\\S+/auth/v1/verify\\S+)"));
    const auto linkMatch = linkPattern.match(confirmation->value(s("body")).toString());
    ASSERT_TRUE(linkMatch.hasMatch());
    // The server answers with a redirect and redirectOf returns its Location unfollowed: the app
    // address plus a fragment.
    const QString callback = server.redirectOf(QUrl(linkMatch.captured(1)));
    ASSERT_TRUE(callback.startsWith(s("panelwise://login-callback#"))) << callback.toStdString();
    EXPECT_TRUE(test::await(client.handleAppLink(callback)));
    ASSERT_TRUE(client.currentSession());
    EXPECT_EQ(client.currentSession()->email(), email);

    // A fresh sign-in with the password, as the app's sign-in page does.
    test::await(client.signOut());
    EXPECT_FALSE(client.currentSession());
    const Session session = test::await(client.signInWithPassword(email, password));
    EXPECT_EQ(session.email(), email);
    // The session is written to the secure store under this key and removed again at sign-out.
    EXPECT_TRUE(store.contains(s("panelwise.session")));

    const QJsonObject installation{
        {s("p_installation_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    EXPECT_EQ(
        test::await(client.rpc(s("my_session_status"), installation)).toObject().value(s("second_factor_ok")),
        QJsonValue(false));

    const QJsonValue sent = test::await(client.invokeFunction(
        s("otp-send"), QJsonObject{{s("purpose"), s("sign_in")}, {s("channel"), s("email")}}));
    EXPECT_TRUE(sent.toObject().value(s("to")).isString());
    EXPECT_TRUE(sent.toObject().value(s("resend_after")).isDouble());

    const auto codeMail = server.lastMail(email, s("sign-in code"));
    ASSERT_TRUE(codeMail);
    static const QRegularExpression codePattern(s("\\b(\\d{6})\\b"));
    const auto codeMatch = codePattern.match(codeMail->value(s("body")).toString());
    ASSERT_TRUE(codeMatch.hasMatch());
    const QString code = codeMatch.captured(1);

    // A wrong code is a function error carrying the server's rule code.
    const QString wrong = code == s("000000") ? s("111111") : s("000000");
    try {
        test::await(client.invokeFunction(s("otp-verify"),
                                          QJsonObject{{s("purpose"), s("sign_in")}, {s("code"), wrong}}));
        ADD_FAILURE() << "a wrong code was accepted";
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.status, 400);
        EXPECT_EQ(error.details.toObject().value(s("error")).toString(), s("wrong_code"));
        // Here relay is false; the error carries the server's own status and rule code.
        EXPECT_FALSE(error.relay);
    }

    test::await(
        client.invokeFunction(s("otp-verify"), QJsonObject{{s("purpose"), s("sign_in")}, {s("code"), code}}));
    EXPECT_EQ(
        test::await(client.rpc(s("my_session_status"), installation)).toObject().value(s("second_factor_ok")),
        QJsonValue(true));

    // Token rotation against the real service, then sign-out ends the session there too.
    EXPECT_TRUE(test::await(client.refreshSession()));
    // A refresh issues a new refresh token, unlike the one returned at sign-in.
    EXPECT_NE(client.currentSession()->refreshToken, session.refreshToken);
    test::await(client.signOut());
    EXPECT_FALSE(client.currentSession());
    EXPECT_FALSE(store.contains(s("panelwise.session")));
    // initialize emitted InitialSession first, and the final sign-out emitted SignedOut last.
    EXPECT_EQ(events.front(), AuthEvent::InitialSession);
    EXPECT_EQ(events.back(), AuthEvent::SignedOut);
}

} // namespace
