/*
 * Gives backend tests a BackendClient aimed at a loopback RecordingServer, with a FakeSecureStore
 * and a ManualClock, plus helpers that build session JSON in the shape the token endpoint returns.
 * SetUp builds the client. makeClient rebuilds it from the current settings and store, and records
 * every authStateChanged into events. signIn queues a token reply, awaits a password sign-in, then
 * clears the route, the recorded requests and the events, so each test sees only its own traffic.
 */
#pragma once

#include "RecordingServer.h"
#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "tests/support/FakeSecureStore.h"
#include "tests/support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test {

// Converts UTF-8 literals explicitly so tests never rely on an implicit const char* to QString
// conversion.
inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A client wired to a recording server, an in-memory secure store and virtual time.
class BackendFixture : public ::testing::Test {
  public:
    // While signed out, this key is expected both as apikey and as the bearer token.
    static constexpr const char* kAnonKey = "anon-key-for-tests";

    RecordingServer server;
    FakeSecureStore store;
    ManualClock clock;
    std::unique_ptr<BackendClient> client;
    std::vector<AuthEvent> events;

    void SetUp() override { makeClient(); }

    BackendSettings settings() const {
        BackendSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.anonKey = s(kAnonKey);
        settings.confirmLink = s("panelwise://login-callback");
        return settings;
    }

    // Clearing events before connecting keeps them to the new client; reassigning the unique_ptr
    // destroys the old client, and its connection goes with it because client.get() is the context
    // object.
    void makeClient() {
        client = std::make_unique<BackendClient>(settings(), &store, clock);
        events.clear();
        QObject::connect(client.get(), &BackendClient::authStateChanged, client.get(),
                         [this](AuthEvent event) { events.push_back(event); });
    }

    // Whole seconds, so expires_at in sessionJson follows the virtual clock.
    qint64 now() const { return clock.now().toSecsSinceEpoch(); }

    static QJsonObject user(const char* id = "user-1") {
        return QJsonObject{
            {s("id"), s(id)}, {s("email"), s("doctor@example.org")}, {s("aud"), s("authenticated")}};
    }

    // expires_at is now() + expiresIn at the moment of the call. For example, 20 leaves 20 s of
    // life and -100 is already expired.
    QJsonObject sessionJson(const char* access, const char* refresh, qint64 expiresIn = 3600) const {
        return QJsonObject{{s("access_token"), s(access)},   {s("token_type"), s("bearer")},
                           {s("expires_in"), expiresIn},     {s("expires_at"), now() + expiresIn},
                           {s("refresh_token"), s(refresh)}, {s("user"), user()}};
    }

    // The compact JSON text a test places in the store to stand for a previously saved session.
    static QString stored(const QJsonObject& session) {
        return QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
    }

    // Signs in through the service with the given tokens, then forgets that request and its route.
    void signIn(const char* access = "access-1", const char* refresh = "refresh-1", qint64 expiresIn = 3600) {
        // set rather than on, so any reply queued by an earlier signIn is replaced.
        server.set("POST", s("/auth/v1/token"),
                   CannedReply::json(200, sessionJson(access, refresh, expiresIn)));
        test::await(client->signInWithPassword(s("doctor@example.org"), s("correct horse")));
        // Without this, a later token request would keep getting this session, because a route's
        // last reply repeats; once forgotten, it gets the 404 "no route" reply.
        server.forget("POST", s("/auth/v1/token"));
        server.clear();
        events.clear();
    }

    static QJsonObject authErrorBody(const char* code, const char* message) {
        return QJsonObject{{s("code"), s(code)}, {s("message"), s(message)}};
    }
};

} // namespace test
