#include "auth/SessionService.h"

#include "auth/AuthInput.h"
#include "auth/AuthThrottles.h"
#include "auth/SessionTokens.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "db/Database.h"
#include "db/Transaction.h"

using authinput::validation;
using nlohmann::json;

SessionService::SessionService(Database& db, const Clock& clock, SessionTokens& tokens,
                               AuthThrottles& throttles)
    : _db(db), _clock(clock), _tokens(tokens), _throttles(throttles),
      _dummyHash(crypto::hashPassword(crypto::hex(crypto::randomBytes(16)))) {}

json SessionService::signInWithPassword(const json& body) {
    if (!body.is_object() || !body.value("email", json()).is_string() ||
        !body.value("password", json()).is_string())
        throw validation("An email address and a password are required");
    const std::string email = authinput::normalisedEmail(body["email"].get<std::string>());
    const std::string password = body["password"];
    _throttles.checkSignIn(email);
    const auto rows =
        _db.query("SELECT id, password_hash, email_confirmed_at FROM users WHERE email = ?", {email});
    // Hash even for an unknown address, so the reply time does not reveal which addresses exist.
    const bool matches =
        crypto::verifyPassword(rows.empty() ? _dummyHash : textOf(rows.front()[1]), password);
    if (rows.empty() || !matches) {
        _throttles.signInFailed(email);
        throw ApiError::auth(400, "invalid_credentials", "Invalid login credentials");
    }
    if (isNull(rows.front()[2]))
        throw ApiError::auth(400, "email_not_confirmed", "Email not confirmed");
    _throttles.signInSucceeded(email);
    const std::string userId = textOf(rows.front()[0]);
    _db.execute("UPDATE users SET last_sign_in_at = ? WHERE id = ?", {_clock.nowIso(), userId});
    return _tokens.openSession(userId);
}

json SessionService::refresh(const json& body) {
    if (!body.is_object() || !body.value("refresh_token", json()).is_string())
        throw validation("A refresh token is required");
    const std::string hash = _tokens.refreshTokenHash(body["refresh_token"].get<std::string>());
    Transaction tx(_db);
    const auto rows = _db.query("SELECT r.session_id, r.revoked, s.user_id FROM refresh_tokens r "
                                "JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?",
                                {hash});
    if (rows.empty())
        throw ApiError::auth(400, "refresh_token_not_found",
                             "Invalid Refresh Token: Refresh Token Not Found");
    const std::string sessionId = textOf(rows.front()[0]);
    if (intOf(rows.front()[1]) != 0) {
        // A rotated token came back: someone holds a copy, so the whole session ends.
        _db.execute("DELETE FROM sessions WHERE id = ?", {sessionId});
        tx.commit();
        throw ApiError::auth(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    _db.execute("UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?", {hash});
    const std::string next = _tokens.newRefreshToken(sessionId);
    json session = _tokens.sessionJson(textOf(rows.front()[2]), sessionId, next);
    tx.commit();
    return session;
}

void SessionService::signOut(const Caller& caller, const std::string& scope) {
    if (scope == "local")
        _db.execute("DELETE FROM sessions WHERE id = ?", {caller.sessionId});
    else if (scope == "others")
        _db.execute("DELETE FROM sessions WHERE user_id = ? AND id <> ?", {caller.userId, caller.sessionId});
    else if (scope.empty() || scope == "global")
        _db.execute("DELETE FROM sessions WHERE user_id = ?", {caller.userId});
    else
        throw validation("scope must be global, local or others");
}
