#pragma once

// The one client of the backend's four services (auth, data API, storage, functions). It owns the
// user's session: kept in the secure store only when that store is a real keychain, renewed
// before it expires, and announced through authStateChanged. Every failed request is one of the
// typed errors of BackendErrors.h.

#include "backend/BackendErrors.h"
#include "backend/BackendSettings.h"
#include "backend/QueryBuilder.h"
#include "backend/StorageBucket.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
namespace platform {
class SecureStore;
}

struct Session {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // unix seconds
    QJsonObject user;
    QString userId() const { return user.value(QStringLiteral("id")).toString(); }
    QString email() const { return user.value(QStringLiteral("email")).toString(); }
};

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };

class BackendClient : public QObject {
    Q_OBJECT
  public:
    BackendClient(BackendSettings settings, platform::SecureStore* store, Clock& clock,
                  QObject* parent = nullptr);
    ~BackendClient() override;

    const BackendSettings& settings() const;

    // Restores the stored session (refreshing it when near expiry) and starts the refresh ticker.
    // Throws only when the client cannot work at all.
    QCoro::Task<void> initialize();
    // True once initialize() has read the stored session, or found none.
    bool sessionRestored() const;
    // False when the secure store cannot keep secrets: the session then lives in memory only.
    bool sessionPersisted() const;
    // How long one request may take before it fails with TransportError (30 s by default).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    // --- auth
    const std::optional<Session>& currentSession() const;
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Returns the session when no confirmation is needed, none when a confirmation email was sent.
    QCoro::Task<std::optional<Session>> signUp(QString email, QString password);
    QCoro::Task<void> requestRecoveryCode(QString email);
    QCoro::Task<Session> verifyRecoveryCode(QString email, QString code);
    QCoro::Task<void> updatePassword(QString newPassword);
    QCoro::Task<void> signOut();
    // Takes a session (or an error) from an application link's fragment. Returns false when the
    // link is not an auth callback; throws AuthError when it carries an error.
    QCoro::Task<bool> handleAppLink(QString link);
    // Renews the session now (the ticker does this by itself). True when renewed; a refusal
    // signs out, a failed connection keeps the session. Overlapping calls share one request.
    QCoro::Task<bool> refreshSession();

    // --- data API, procedures, storage, functions. They send the user's token when signed in
    // (renewing it first when it is about to expire) and the anonymous key otherwise.
    QueryBuilder from(QString table);
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params);
    StorageBucket storage(QString bucket);
    QCoro::Task<QJsonValue> invokeFunction(QString name, QJsonObject body);

  Q_SIGNALS:
    void authStateChanged(AuthEvent event);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};
