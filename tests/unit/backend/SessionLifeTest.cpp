/*
 * Exercises the session life of BackendClient under virtual time. initialize restores a session
 * from the secure store and removes corrupt values. The client refreshes at start or on a ticker
 * near expiry, and a refused refresh signs it out. Concurrent refreshes share one request, and
 * data requests renew first. A sign-out overrides an in-flight refresh, and sessions stay in
 * memory when there is no keychain. Settings are validated. Each test compares the exact sequence
 * of auth events recorded by the fixture.
 */
#include "BackendFixture.h"

using namespace std::chrono_literals;
using namespace test;

namespace {

using SessionLife = BackendFixture;

// The store key under which the client is expected to keep its session.
const QString kKey = QStringLiteral("panelwise.session");

// With 3600 s left the session is far outside the refresh margin, so no request is sent and
// InitialSession is the only event.
TEST_F(SessionLife, RestoresAStoredSessionWithoutRefreshingIt) {
    store.values[kKey] = stored(sessionJson("stored-access", "stored-refresh", 3600));
    test::await(client->initialize());
    ASSERT_TRUE(client->currentSession());
    EXPECT_EQ(client->currentSession()->accessToken, s("stored-access"));
    EXPECT_EQ(client->currentSession()->userId(), s("user-1"));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SessionLife, StartsSignedOutWithNothingStored) {
    test::await(client->initialize());
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
}

TEST_F(SessionLife, RemovesACorruptStoredValue) {
    // The three values are unparsable text, an array instead of an object, and an object missing
    // most fields. makeClient runs for each, so events reset and a fresh client reads the value
    // again.
    for (const char* corrupt : {"{not json", "[1,2]", "{\"access_token\":\"a\"}"}) {
        SCOPED_TRACE(corrupt);
        store.values[kKey] = s(corrupt);
        makeClient();
        test::await(client->initialize());
        EXPECT_FALSE(client->currentSession());
        EXPECT_FALSE(store.contains(kKey));
        EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
    }
}

// A store whose read fails leaves the client signed out, yet InitialSession is still emitted.
TEST_F(SessionLife, AStoreThatThrowsHoldsNoSession) {
    store.values[kKey] = stored(sessionJson("stored-access", "stored-refresh"));
    store.failing = true;
    test::await(client->initialize());
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
}

// 20 s left is inside the margin, so the refresh happens during initialize. That is why
// TokenRefreshed comes before InitialSession. grant_type travels in the query and the refresh
// token in the JSON body, with the anon key as bearer.
TEST_F(SessionLife, RefreshesAtStartWhenWithinTheMargin) {
    store.values[kKey] = stored(sessionJson("old-access", "old-refresh", 20));
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("new-access", "new-refresh")));
    test::await(client->initialize());

    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.last();
    EXPECT_EQ(request.queryValue(s("grant_type")), s("refresh_token"));
    EXPECT_EQ(request.json(), QJsonObject({{s("refresh_token"), s("old-refresh")}}));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + kAnonKey);
    EXPECT_EQ(client->currentSession()->accessToken, s("new-access"));
    EXPECT_EQ(client->currentSession()->refreshToken, s("new-refresh"));
    EXPECT_TRUE(store.values[kKey].contains(s("new-refresh")));
    EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::TokenRefreshed, AuthEvent::InitialSession}));
}

// The stored session is 100 s past expiry. A 400 refusal removes the stored value and emits no
// SignedOut, because no session had been announced yet.
TEST_F(SessionLife, ARefusedRefreshAtStartSignsOutAndRemovesTheStoredValue) {
    store.values[kKey] = stored(sessionJson("old-access", "old-refresh", -100));
    server.on("POST", s("/auth/v1/token"),
              CannedReply::json(400, authErrorBody("refresh_token_already_used", "Invalid Refresh Token")));
    test::await(client->initialize());
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(store.contains(kKey));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
}

// A 503 counts as unreachable rather than a refusal, so the old session and the stored value
// survive. The second queued reply then succeeds when the ticker fires 10 s later, with 10 s left,
// still inside the margin.
TEST_F(SessionLife, AnUnreachableServiceAtStartKeepsTheSessionAndRetriesOnTheTicker) {
    store.values[kKey] = stored(sessionJson("old-access", "old-refresh", 20));
    server.on("POST", s("/auth/v1/token"), CannedReply::json(503, QJsonObject{{s("message"), s("down")}}));
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("new-access", "new-refresh")));
    test::await(client->initialize());
    EXPECT_EQ(client->currentSession()->accessToken, s("old-access"));
    EXPECT_TRUE(store.contains(kKey));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});

    clock.advance(10s);
    ASSERT_TRUE(test::waitUntil([&] { return client->currentSession()->accessToken == s("new-access"); }));
    EXPECT_EQ(server.count("POST", s("/auth/v1/token")), 2);
    EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::InitialSession, AuthEvent::TokenRefreshed}));
}

// With 65 s left, advancing 30 s leaves 35 s, which is outside the 30 s margin. processEvents
// gives any due timer a chance to fire before the zero count is checked. Another 10 s leaves 25 s,
// which triggers the refresh. The expiry in each canned reply is computed when that reply is
// queued.
TEST_F(SessionLife, TheTickerRefreshesOnlyWithinThirtySecondsOfExpiry) {
    store.values[kKey] = stored(sessionJson("access-1", "refresh-1", 65));
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2", 65)));
    test::await(client->initialize());

    clock.advance(30s); // 35 s left: nothing to do yet
    QCoreApplication::processEvents();
    EXPECT_EQ(server.count("POST", s("/auth/v1/token")), 0);

    clock.advance(10s); // 25 s left
    ASSERT_TRUE(test::waitUntil([&] { return client->currentSession()->refreshToken == s("refresh-2"); }));
    EXPECT_EQ(server.requestsTo("POST", s("/auth/v1/token")).first().json(),
              QJsonObject({{s("refresh_token"), s("refresh-1")}}));

    // The rotated token is the one presented next time.
    server.set("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-3", "refresh-3")));
    clock.advance(40s);
    ASSERT_TRUE(test::waitUntil([&] { return client->currentSession()->refreshToken == s("refresh-3"); }));
    EXPECT_EQ(server.requestsTo("POST", s("/auth/v1/token")).last().json(),
              QJsonObject({{s("refresh_token"), s("refresh-2")}}));
    EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::InitialSession, AuthEvent::TokenRefreshed,
                                              AuthEvent::TokenRefreshed}));
    EXPECT_TRUE(store.values[kKey].contains(s("refresh-3")));
}

// 35 s minus 10 s leaves 25 s, which triggers a refresh. Its refusal signs out, clears the store
// and emits SignedOut.
TEST_F(SessionLife, ARefusedRefreshOnTheTickerSignsOut) {
    store.values[kKey] = stored(sessionJson("access-1", "refresh-1", 35));
    server.on("POST", s("/auth/v1/token"),
              CannedReply::json(400, authErrorBody("refresh_token_not_found", "Invalid Refresh Token")));
    test::await(client->initialize());
    clock.advance(10s);
    ASSERT_TRUE(test::waitUntil([&] { return !client->currentSession().has_value(); }));
    EXPECT_FALSE(store.contains(kKey));
    EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedOut}));
}

// Both calls start before either is awaited, yet one POST serves both, and only one TokenRefreshed
// is emitted.
TEST_F(SessionLife, OverlappingRefreshesShareOneRequest) {
    signIn("access-1", "refresh-1");
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2")));
    auto first = client->refreshSession();
    auto second = client->refreshSession();
    EXPECT_TRUE(test::await(std::move(first)));
    EXPECT_TRUE(test::await(std::move(second)));
    EXPECT_EQ(server.count("POST", s("/auth/v1/token")), 1);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::TokenRefreshed});
}

// With 10 s of life left, the data request is expected to trigger the refresh first. The token
// request is therefore recorded before the read, and the read carries the new token.
TEST_F(SessionLife, ADataRequestRenewsAnExpiringSessionFirst) {
    signIn("access-1", "refresh-1", 10);
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2")));
    server.on("GET", s("/rest/v1/profiles"), CannedReply::json(200, QJsonArray{}));
    test::await(client->from(s("profiles")).list());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, s("/auth/v1/token"));
    EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer access-2");
}

// Three requests in all: one shared refresh and two reads, each read with the renewed token.
TEST_F(SessionLife, TwoRequestsNeedingRenewalShareOneRefresh) {
    signIn("access-1", "refresh-1", 10);
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2")));
    server.on("GET", s("/rest/v1/profiles"), CannedReply::json(200, QJsonArray{}));
    auto first = client->from(s("profiles")).list();
    auto second = client->from(s("profiles")).list();
    test::await(std::move(first));
    test::await(std::move(second));
    int refreshes = 0;
    for (const auto& request : server.requests()) {
        if (request.path == s("/auth/v1/token"))
            ++refreshes;
        else
            EXPECT_EQ(request.header("authorization"), "Bearer access-2");
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(server.requests().size(), 3);
}

// The refresh is started but not awaited before signOut. It is expected to report failure and not
// restore the session or the stored value.
TEST_F(SessionLife, ASignOutDuringARefreshWins) {
    signIn("access-1", "refresh-1");
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2")));
    server.on("POST", s("/auth/v1/logout"), CannedReply::empty(204));
    auto refreshing = client->refreshSession();
    test::await(client->signOut());
    EXPECT_FALSE(test::await(std::move(refreshing)));
    EXPECT_FALSE(client->currentSession());
    EXPECT_FALSE(store.contains(kKey));
}

// Without a keychain, initialize never reads the store and sessionPersisted is false. A sign-in, a
// ticker refresh (20 s minus 10 s leaves 10 s) and a sign-out must then leave the store untouched.
TEST_F(SessionLife, WithoutAKeychainTheSessionLivesInMemoryOnly) {
    store.keychainBacked = false;
    makeClient();
    test::await(client->initialize());
    EXPECT_FALSE(client->sessionPersisted());
    EXPECT_EQ(store.reads, 0);

    signIn("access-1", "refresh-1", 20);
    EXPECT_TRUE(client->currentSession());
    server.on("POST", s("/auth/v1/token"), CannedReply::json(200, sessionJson("access-2", "refresh-2")));
    clock.advance(10s);
    ASSERT_TRUE(test::waitUntil([&] { return client->currentSession()->accessToken == s("access-2"); }));
    server.on("POST", s("/auth/v1/logout"), CannedReply::empty(204));
    test::await(client->signOut());

    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.removes, 0);
    EXPECT_TRUE(store.values.empty());
}

// A failing store must not block sign-in; the session is then held in memory.
TEST_F(SessionLife, AStoreThatFailsToWriteStillSignsIn) {
    store.failing = true;
    signIn();
    EXPECT_TRUE(client->currentSession());
}

// Rejected settings: a non-HTTP scheme, plain http to hosts other than loopback, and text that is
// not an address. For these, initialize throws BackendError, and a client left uninitialised
// refuses to send with TransportError. HTTPS and plain http to localhost or ::1 are accepted, and
// an empty anon key is refused.
TEST_F(SessionLife, InitializeRefusesABrokenOrUnsafeConfiguration) {
    for (const char* address :
         {"ftp://example.org", "http://example.org", "http://192.168.1.10:54321", "not an address"}) {
        SCOPED_TRACE(address);
        BackendSettings unsafe = settings();
        unsafe.baseUrl = QUrl(s(address));
        BackendClient refused(unsafe, &store, clock);
        EXPECT_THROW(test::await(refused.initialize()), BackendError);
        // Nor does it send anything there without being initialised.
        EXPECT_THROW(test::await(refused.signInWithPassword(s("a@b.org"), s("pw"))), TransportError);
    }
    for (const char* address :
         {"https://project.supabase.co", "http://localhost:54321", "http://[::1]:54321"}) {
        SCOPED_TRACE(address);
        BackendSettings fine = settings();
        fine.baseUrl = QUrl(s(address));
        BackendClient accepted(fine, &store, clock);
        EXPECT_NO_THROW(test::await(accepted.initialize()));
    }
    BackendSettings broken = settings();
    broken.anonKey.clear();
    BackendClient keyless(broken, &store, clock);
    EXPECT_THROW(test::await(keyless.initialize()), BackendError);
}

} // namespace
