/*
 * Keeps one sign-in session for the auth service and shares one BackendHttp transport with the
 * data, storage, rpc and function calls. initialize checks the settings, restores any stored
 * session, refreshes it if it is near expiry, announces InitialSession and starts a ten-second
 * ticker. Every successful sign-in path goes through adopt, which sets the session, hands its
 * access token to the transport, writes it to a keychain-backed store if there is one, and emits
 * authStateChanged. Refreshes, whether from the ticker, the transport's before-request hook or
 * refreshSession, join one shared RefreshFlight, so only one refresh request is out at a time.
 */
#include "backend/BackendClient.h"

#include "backend/BackendHttp.h"
#include "backend/ReplyDecoding.h"
#include "backend/SessionJson.h"
#include "core/async/Clock.h"
#include "platform/SecureStore.h"

#include <QJsonDocument>
#include <QPointer>
#include <coroutine>
#include <vector>

namespace {

// The Dart client's schedule: look every 10 s, renew when less than 30 s are left.
constexpr std::chrono::seconds kTickInterval{10};
// nearExpiry uses <=, so with expiresAt 1000 a refresh is due from second 970 on; with ticks 10 s
// apart the ticker alone starts it with between 21 and 30 seconds left.
constexpr qint64 kExpiryMarginSecs = 30;

// The one store key the session JSON is written under, read from and removed from.
QString sessionKey() {
    return QStringLiteral("panelwise.session");
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Refused clears the session; Unreachable keeps it for a later try; Superseded means the client
// went away or the session changed meanwhile; NoSession means there was nothing to refresh.
enum class RefreshOutcome { Refreshed, Refused, Unreachable, Superseded, NoSession };

// One refresh request shared by everyone who asks while it is out: a second request would
// present a refresh token the first has already rotated, and the service revokes the session
// on such reuse.
struct RefreshFlight {
    // Set before the waiters resume, so anyone who awaits later gets the outcome at once through
    // await_ready.
    bool finished = false;
    RefreshOutcome outcome = RefreshOutcome::Unreachable;
    std::vector<std::coroutine_handle<>> waiters;

    // The waiter list is taken out before any waiter resumes, so resumed code never touches the
    // list being walked, and a second finish resumes nobody.
    void finish(RefreshOutcome result) {
        finished = true;
        outcome = result;
        for (auto waiter : std::exchange(waiters, {}))
            waiter.resume();
    }
};

// Suspends only while the flight is open; the stored handle is resumed by finish, and every waiter
// receives the same outcome.
struct FlightAwaiter {
    std::shared_ptr<RefreshFlight> flight;
    bool await_ready() const noexcept { return flight->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
    RefreshOutcome await_resume() const noexcept { return flight->outcome; }
};

// A refusal of the refresh token itself; other failures (rate limits, faults) are retried.
bool refusesRefresh(int status) {
    // Example: 400, 401 or 403 give true and end the session; 408, 429, any 5xx and a status of 0
    // give false and are retried.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// The key=value pairs of an application link's fragment or query, decoded the way the auth
// service encodes them ('+' for a space).
QList<std::pair<QString, QString>> linkParameters(const QString& encoded) {
    // Example: "a=b+c&&d" gives ("a", "b c") and ("d", ""); the empty part is skipped and a part
    // with no '=' gets an empty value.
    QList<std::pair<QString, QString>> pairs;
    for (const QString& part : encoded.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        // Splits at the first '=', so "k=x=y" gives the value "x=y".
        QString key = equals < 0 ? part : part.left(equals);
        QString value = equals < 0 ? QString() : part.mid(equals + 1);
        // '+' is turned into a space before percent-decoding, so a plus sent as %2B stays a plus.
        key.replace(u'+', u' ');
        value.replace(u'+', u' ');
        pairs.append({QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
    }
    return pairs;
}

// The first pair with the name wins; a missing name and an empty value both give an empty string,
// which callers treat alike.
QString parameter(const QList<std::pair<QString, QString>>& pairs, const QString& key) {
    for (const auto& [name, value] : pairs)
        if (name == key)
            return value;
    return {};
}

bool isCallbackAddress(const QUrl& link, const QUrl& callback) {
    const auto path = [](const QUrl& url) {
        QString p = url.path();
        while (p.endsWith(u'/'))
            p.chop(1);
        return p;
    };
    // Scheme and host match case-insensitively and the path exactly once trailing slashes are
    // dropped; query and fragment are ignored. A callback without a scheme matches no link.
    return link.isValid() && callback.isValid() && !callback.scheme().isEmpty() &&
           link.scheme().compare(callback.scheme(), Qt::CaseInsensitive) == 0 &&
           link.host().compare(callback.host(), Qt::CaseInsensitive) == 0 && path(link) == path(callback);
}

} // namespace

struct BackendClient::Private {
    BackendClient* q;
    BackendSettings settings;
    platform::SecureStore* store;
    Clock& clock;
    std::shared_ptr<BackendHttp> http;
    std::optional<Session> session;
    // The pending tick; each tick reschedules itself, and the destructor cancels it.
    TimerHandle ticker;
    // Set once initialize passes its checks and never cleared; initialising stays true until
    // InitialSession is emitted.
    bool initialized = false;
    bool initialising = false;
    // Non-null while a refresh request is out; every caller of refresh in that time awaits it
    // instead of sending its own.
    std::shared_ptr<RefreshFlight> flight;

    // settings is declared before http, so it is copied from s before s is moved into the
    // transport.
    Private(BackendClient* owner, BackendSettings s, platform::SecureStore* secureStore, Clock& c)
        : q(owner), settings(s), store(secureStore), clock(c),
          http(std::make_shared<BackendHttp>(std::move(s))) {}

    qint64 nowSecs() const { return clock.now().toSecsSinceEpoch(); }
    // A session is a secret: only a real keychain may keep it.
    bool keepsSecrets() const { return store && store->isKeychainBacked(); }
    // False with no session, so the ticker and the transport hook do nothing when signed out.
    bool nearExpiry() const { return session && session->expiresAt - nowSecs() <= kExpiryMarginSecs; }

    // The bearer starts as the anonymous key; calls that need a user's token replace or reset it.
    HttpRequest authRequest(QByteArray method, QByteArray path) const {
        HttpRequest request;
        request.method = std::move(method);
        request.path = QByteArrayLiteral("/auth/v1") + path;
        request.authService = true;
        request.bearer = settings.anonKey;
        return request;
    }

    // Takes the transport by shared pointer so it outlives the await even if the client is
    // destroyed; any non-ok reply is thrown as an auth error.
    static QCoro::Task<HttpReply> sendAuth(std::shared_ptr<BackendHttp> http, HttpRequest request) {
        HttpReply reply = co_await http->send(std::move(request));
        if (!reply.ok())
            throw replies::authError(reply);
        co_return reply;
    }

    Session readSession(const HttpReply& reply) const {
        auto parsed = sessions::fromJson(replies::parseObject(reply.body), nowSecs());
        if (!parsed)
            throw TransportError(QStringLiteral("the auth reply carries no session"));
        return *parsed;
    }

    // Keeps the transport's access token in step with the session; an empty string when the
    // session is cleared.
    void setSession(std::optional<Session> next) {
        session = std::move(next);
        http->setAccessToken(session ? session->accessToken : QString());
    }

    // Stores nothing without a keychain-backed store or without a session, which is why
    // sessionPersisted need only ask the store.
    QCoro::Task<void> persist() {
        if (!keepsSecrets() || !session)
            co_return;
        const QString value = QString::fromUtf8(compact(sessions::toJson(*session)));
        try {
            co_await store->write(sessionKey(), value);
        } catch (...) {
            // The session still works in memory; the user signs in again next launch.
        }
    }

    QCoro::Task<void> removeStored() {
        if (!keepsSecrets())
            co_return;
        try {
            co_await store->remove(sessionKey());
        } catch (...) {
            // Nothing better to do: a stale value is refused by the service at the next start.
        }
    }

    // Takes a session from the service, keeps it and announces it.
    QCoro::Task<void> adopt(Session next, AuthEvent event) {
        // persist awaits, and the client may be destroyed before it returns.
        QPointer<BackendClient> guard(q);
        setSession(std::move(next));
        co_await persist();
        if (guard)
            Q_EMIT q->authStateChanged(event);
    }

    QCoro::Task<RefreshOutcome> refresh() {
        if (flight) {
            // A named awaiter: g++ 12 destroys a temporary awaiter in `co_return co_await` twice.
            FlightAwaiter awaiter{flight};
            const RefreshOutcome shared = co_await awaiter;
            co_return shared;
        }
        if (!session)
            co_return RefreshOutcome::NoSession;
        // The flight is held locally as well, because after the await the member may have gone
        // with the client.
        auto own = std::make_shared<RefreshFlight>();
        flight = own;
        QPointer<BackendClient> guard(q);
        const auto transport = http;
        // The token sent is kept to tell afterwards whether the session was replaced while the
        // request was out.
        const QString used = session->refreshToken;
        // A refresh reply that omits the user must not blank the user that is known.
        const QJsonObject previousUser = session->user;

        HttpRequest request = authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/token"));
        request.addQuery(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
        request.body = compact(QJsonObject{{QStringLiteral("refresh_token"), used}});

        // A transport failure leaves the reply empty, which counts as Unreachable and keeps the
        // session.
        std::optional<HttpReply> reply;
        try {
            reply = co_await transport->send(std::move(request));
        } catch (const BackendError&) {
        }
        // The client is gone: waiters are released with Superseded and nothing of the client is
        // touched.
        if (!guard) {
            own->finish(RefreshOutcome::Superseded);
            co_return RefreshOutcome::Superseded;
        }
        // Cleared before the awaits below, so a refresh asked for during persist starts a new
        // flight with the renewed token, while this flight's waiters stay suspended until finish.
        flight.reset();

        RefreshOutcome outcome = RefreshOutcome::Unreachable;
        std::optional<Session> renewed;
        // An ok reply that does not parse into a session is treated as Unreachable, not Refused,
        // so the session is kept.
        if (reply && reply->ok()) {
            try {
                renewed = sessions::fromJson(replies::parseObject(reply->body), nowSecs());
            } catch (const BackendError&) {
            }
            outcome = renewed ? RefreshOutcome::Refreshed : RefreshOutcome::Unreachable;
        } else if (reply && refusesRefresh(reply->status)) {
            outcome = RefreshOutcome::Refused;
        }

        // A sign-out or another sign-in while the request was out wins over its answer.
        if (!session || session->refreshToken != used) {
            outcome = RefreshOutcome::Superseded;
        } else if (outcome == RefreshOutcome::Refreshed) {
            if (renewed->user.isEmpty())
                renewed->user = previousUser;
            setSession(std::move(renewed));
            co_await persist();
            if (guard)
                Q_EMIT q->authStateChanged(AuthEvent::TokenRefreshed);
        } else if (outcome == RefreshOutcome::Refused) {
            // The refresh token was rejected, so both the in-memory and the stored session are
            // dropped.
            setSession(std::nullopt);
            co_await removeStored();
            // At start the initial-session event already says "signed out".
            if (guard && !initialising)
                Q_EMIT q->authStateChanged(AuthEvent::SignedOut);
        }
        // Waiters resume only after the session has been updated and persisted or removed.
        own->finish(outcome);
        co_return outcome;
    }

    // Installed as the transport's hook for refreshFirst requests; through refresh it joins a
    // flight that is already out.
    QCoro::Task<void> refreshIfNearExpiry() {
        if (nearExpiry())
            co_await refresh();
    }

    void scheduleTick() {
        ticker = clock.after(kTickInterval, [this] { onTick(); });
    }

    // Rescheduled first, so the ticker keeps running whatever happens below; a tick during an open
    // flight starts nothing.
    void onTick() {
        scheduleTick();
        if (nearExpiry() && !flight) {
            // Runs on by itself; its outcome is announced through authStateChanged.
            [[maybe_unused]] auto detached = refresh();
        }
    }

    // Each failure (no keychain, a read error, nothing stored, unparsable JSON) yields no session
    // rather than an error, so start-up carries on signed out.
    QCoro::Task<std::optional<Session>> restore() {
        if (!keepsSecrets())
            co_return std::nullopt;
        std::optional<QString> stored;
        try {
            stored = co_await store->read(sessionKey());
        } catch (...) {
            co_return std::nullopt; // an unreadable store holds no session we could use
        }
        if (!stored)
            co_return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
        std::optional<Session> parsed;
        if (document.isObject())
            parsed = sessions::fromJson(document.object(), nowSecs());
        if (!parsed)
            co_await removeStored(); // a corrupt value would otherwise fail every start
        co_return parsed;
    }
};

BackendClient::BackendClient(BackendSettings settings, platform::SecureStore* store, Clock& clock,
                             QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(settings), store, clock)) {
    Private* p = d.get();
    // The hook holds a raw pointer to Private, which is why the destructor clears it.
    d->http->setBeforeRefreshFirst([p] { return p->refreshIfNearExpiry(); });
}

BackendClient::~BackendClient() {
    d->ticker.cancel();
    // Builders and buckets may keep the transport alive; they must not call back into us.
    d->http->setBeforeRefreshFirst(nullptr);
}

const BackendSettings& BackendClient::settings() const {
    return d->settings;
}

// False before initialize and while it is still restoring; true once InitialSession has been
// announced.
bool BackendClient::sessionRestored() const {
    return d->initialized && !d->initialising;
}

// Says only whether the store is keychain-backed, not whether a write has succeeded.
bool BackendClient::sessionPersisted() const {
    return d->keepsSecrets();
}

void BackendClient::setRequestTimeout(std::chrono::milliseconds timeout) {
    d->http->setTimeout(timeout);
}

const std::optional<Session>& BackendClient::currentSession() const {
    return d->session;
}

QCoro::Task<void> BackendClient::initialize() {
    // A second call returns at once, even while the first is still restoring.
    if (d->initialized)
        co_return;
    // Both checks throw before initialized is set, so a failed initialize may be called again.
    if (!BackendHttp::isSafeBase(d->settings.baseUrl))
        throw BackendError(
            QStringLiteral("the backend address must be https (plain http only to this machine)"));
    if (d->settings.anonKey.isEmpty())
        throw BackendError(QStringLiteral("the backend's anonymous key is missing"));
    d->initialized = true;
    d->initialising = true;

    QPointer<BackendClient> guard(this);
    std::optional<Session> restored = co_await d->restore();
    if (!guard)
        co_return;
    // A sign-in that finished while the store was read is fresher than what was stored.
    if (restored && !d->session)
        d->setSession(std::move(restored));
    // Its outcome is not needed here: a refused token clears the session without a SignedOut
    // event, and InitialSession then reports signed out.
    if (d->nearExpiry()) {
        co_await d->refresh();
        if (!guard)
            co_return;
    }
    d->initialising = false;
    Q_EMIT authStateChanged(AuthEvent::InitialSession);
    // The ticker starts only once the first session is settled.
    d->scheduleTick();
}

QCoro::Task<Session> BackendClient::signInWithPassword(QString email, QString password) {
    QPointer<BackendClient> guard(this);
    HttpRequest request = d->authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/token"));
    request.addQuery(QStringLiteral("grant_type"), QStringLiteral("password"));
    request.body =
        compact(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    const HttpReply reply = co_await Private::sendAuth(d->http, std::move(request));
    if (!guard)
        throw BackendError(QStringLiteral("the backend client was closed"));
    // readSession throws when the reply carries no session, so no event is emitted then.
    Session session = d->readSession(reply);
    co_await d->adopt(session, AuthEvent::SignedIn);
    co_return session;
}

QCoro::Task<std::optional<Session>> BackendClient::signUp(QString email, QString password) {
    QPointer<BackendClient> guard(this);
    HttpRequest request = d->authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/signup"));
    // redirect_to is sent only when a confirmation link is configured.
    if (!d->settings.confirmLink.isEmpty())
        request.addQuery(QStringLiteral("redirect_to"), d->settings.confirmLink);
    request.body = compact(QJsonObject{{QStringLiteral("email"), email},
                                       {QStringLiteral("password"), password},
                                       {QStringLiteral("data"), QJsonObject{}}});
    const HttpReply reply = co_await Private::sendAuth(d->http, std::move(request));
    if (!guard)
        throw BackendError(QStringLiteral("the backend client was closed"));
    // With confirmation on, the answer is the bare user and the session comes by the email link.
    std::optional<Session> session = sessions::fromJson(replies::parseObject(reply.body), d->nowSecs());
    // No session in the reply means confirmation is pending; the caller gets nothing and no event
    // is emitted.
    if (!session)
        co_return std::nullopt;
    co_await d->adopt(*session, AuthEvent::SignedIn);
    co_return session;
}

QCoro::Task<void> BackendClient::requestRecoveryCode(QString email) {
    HttpRequest request = d->authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/recover"));
    request.body = compact(QJsonObject{{QStringLiteral("email"), email}});
    // Only failure matters here: sendAuth throws on a non-ok reply and the body is ignored.
    co_await Private::sendAuth(d->http, std::move(request));
}

QCoro::Task<Session> BackendClient::verifyRecoveryCode(QString email, QString code) {
    QPointer<BackendClient> guard(this);
    HttpRequest request = d->authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/verify"));
    request.body = compact(QJsonObject{{QStringLiteral("email"), email},
                                       {QStringLiteral("token"), code},
                                       {QStringLiteral("type"), QStringLiteral("recovery")}});
    const HttpReply reply = co_await Private::sendAuth(d->http, std::move(request));
    if (!guard)
        throw BackendError(QStringLiteral("the backend client was closed"));
    Session session = d->readSession(reply);
    co_await d->adopt(session, AuthEvent::PasswordRecovery);
    co_return session;
}

QCoro::Task<void> BackendClient::updatePassword(QString newPassword) {
    // Fails before any request, with a 401-style AuthError.
    if (!d->session)
        throw AuthError(401, QStringLiteral("no_authorization"), QStringLiteral("Not signed in"));
    QPointer<BackendClient> guard(this);
    HttpRequest request = d->authRequest(QByteArrayLiteral("PUT"), QByteArrayLiteral("/user"));
    request.bearer.reset(); // the session's own token, renewed first if it is about to expire
    request.refreshFirst = true;
    request.body = compact(QJsonObject{{QStringLiteral("password"), newPassword}});
    const HttpReply reply = co_await Private::sendAuth(d->http, std::move(request));
    if (!guard)
        throw BackendError(QStringLiteral("the backend client was closed"));
    const QJsonObject user = replies::parseObject(reply.body);
    // The session may have been cleared while the request was out; then the returned user is
    // dropped.
    if (!d->session)
        co_return;
    // Only the user changes; the tokens of the current session are kept.
    Session updated = *d->session;
    updated.user = user;
    co_await d->adopt(std::move(updated), AuthEvent::UserUpdated);
}

QCoro::Task<void> BackendClient::signOut() {
    QPointer<BackendClient> guard(this);
    // Kept so its access token can still be sent to the logout call after the session is cleared.
    const std::optional<Session> ending = d->session;
    // Cleared first so that nothing sends the ending token while the service is told.
    d->setSession(std::nullopt);
    co_await d->removeStored();
    // The service is told only if there was a session and the client still exists.
    if (ending && guard) {
        HttpRequest request = d->authRequest(QByteArrayLiteral("POST"), QByteArrayLiteral("/logout"));
        request.addQuery(QStringLiteral("scope"), QStringLiteral("global"));
        request.bearer = ending->accessToken;
        try {
            // 401/403/404 mean the session has already ended; a failed connection cannot be
            // mended here. Either way the user asked to leave, so the local session is gone.
            co_await d->http->send(std::move(request));
        } catch (const BackendError&) {
        }
    }
    // Emitted even when no session existed beforehand.
    if (guard)
        Q_EMIT authStateChanged(AuthEvent::SignedOut);
}

// Returns false for links that are not the callback address or carry no usable tokens, throws
// AuthError for links reporting an error, and true once the link's session is adopted.
QCoro::Task<bool> BackendClient::handleAppLink(QString link) {
    const QUrl url(link);
    if (!isCallbackAddress(url, QUrl(d->settings.confirmLink)))
        co_return false;
    const auto fragment = linkParameters(url.fragment(QUrl::FullyEncoded));
    const auto query = linkParameters(url.query(QUrl::FullyEncoded));
    const auto value = [&](const char* key) {
        const QString name = QLatin1String(key);
        const QString inFragment = parameter(fragment, name);
        // A non-empty value in the fragment wins over the query.
        return inFragment.isEmpty() ? parameter(query, name) : inFragment;
    };

    const QString error = value("error");
    const QString errorCode = value("error_code");
    const QString description = value("error_description");
    if (!error.isEmpty() || !errorCode.isEmpty() || !description.isEmpty()) {
        // Not an HTTP answer, so there is no status to give.
        throw AuthError(0, errorCode.isEmpty() ? error : errorCode,
                        description.isEmpty() ? QStringLiteral("The link was refused.") : description);
    }

    QJsonObject fields{{QStringLiteral("access_token"), value("access_token")},
                       {QStringLiteral("refresh_token"), value("refresh_token")}};
    bool numeric = false;
    // Non-numeric or missing expiry values are left out, and sessions::fromJson decides from what
    // remains.
    if (const qint64 at = value("expires_at").toLongLong(&numeric); numeric)
        fields.insert(QStringLiteral("expires_at"), at);
    if (const qint64 in = value("expires_in").toLongLong(&numeric); numeric)
        fields.insert(QStringLiteral("expires_in"), in);
    std::optional<Session> session = sessions::fromJson(fields, d->nowSecs());
    if (!session)
        co_return false;

    // The link could come from anywhere: only a token the service accepts becomes our session.
    QPointer<BackendClient> guard(this);
    HttpRequest request = d->authRequest(QByteArrayLiteral("GET"), QByteArrayLiteral("/user"));
    request.bearer = session->accessToken;
    // Checking the token against the service also supplies the user stored with the session.
    const HttpReply reply = co_await Private::sendAuth(d->http, std::move(request));
    if (!guard)
        throw BackendError(QStringLiteral("the backend client was closed"));
    session->user = replies::parseObject(reply.body);
    // A link typed recovery is announced as PasswordRecovery, so the app can ask for a new
    // password.
    const bool recovery = value("type") == QStringLiteral("recovery");
    co_await d->adopt(*session, recovery ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
    co_return true;
}

QCoro::Task<bool> BackendClient::refreshSession() {
    // True only for a fresh session; a call that joins another refresh gets that refresh's
    // outcome.
    co_return (co_await d->refresh()) == RefreshOutcome::Refreshed;
}

// Builders and buckets share the transport, so they use the current access token and the refresh
// hook.
QueryBuilder BackendClient::from(QString table) {
    return QueryBuilder(d->http, std::move(table));
}

StorageBucket BackendClient::storage(QString bucket) {
    return StorageBucket(d->http, std::move(bucket));
}

QCoro::Task<QJsonValue> BackendClient::rpc(QString function, QJsonObject params) {
    const auto transport = d->http;
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    // The function name is encoded before it joins the path.
    request.path = QByteArrayLiteral("/rest/v1/rpc/") + BackendHttp::encode(function);
    request.refreshFirst = true;
    request.body = compact(params);
    const HttpReply reply = co_await transport->send(std::move(request));
    if (!reply.ok())
        throw replies::dataApiError(reply);
    // A 204 has no body to parse and gives JSON null.
    if (reply.status == 204)
        co_return QJsonValue(QJsonValue::Null);
    co_return replies::parseJson(reply.body);
}

QCoro::Task<QJsonValue> BackendClient::invokeFunction(QString name, QJsonObject body) {
    const auto transport = d->http;
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = QByteArrayLiteral("/functions/v1/") + BackendHttp::encode(name);
    request.refreshFirst = true;
    request.body = compact(body);
    const HttpReply reply = co_await transport->send(std::move(request));
    // A reply counts as failed if it is not ok or replies::isRelayError flags it, whatever its
    // status.
    if (!reply.ok() || replies::isRelayError(reply))
        throw replies::functionError(reply);
    co_return replies::functionValue(reply);
}
