#include "auth/SessionTokens.h"

#include "auth/UserJson.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "core/Jwt.h"
#include "core/SecretMac.h"
#include "db/Database.h"

using nlohmann::json;

SessionTokens::SessionTokens(Database& db, const Clock& clock, const Jwt& jwt, const SecretMac& mac,
                             std::string issuer, std::string anonKey)
    : _db(db), _clock(clock), _jwt(jwt), _mac(mac), _issuer(std::move(issuer)), _anonKey(std::move(anonKey)) {
}

std::string SessionTokens::refreshTokenHash(const std::string& refreshToken) const {
    return _mac.of("refresh", refreshToken);
}

json SessionTokens::openSession(const std::string& userId) {
    const std::string sessionId = crypto::newUuid();
    auto guard = _db.lock();
    _db.execute("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)",
                {sessionId, userId, _clock.nowSeconds()});
    return sessionJson(userId, sessionId, newRefreshToken(sessionId));
}

std::string SessionTokens::newRefreshToken(const std::string& sessionId) {
    const std::string token = crypto::base64Url(crypto::randomBytes(24));
    _db.execute("INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)",
                {refreshTokenHash(token), sessionId, _clock.nowSeconds()});
    return token;
}

json SessionTokens::sessionJson(const std::string& userId, const std::string& sessionId,
                                const std::string& refreshToken) {
    const json user = userjson::load(_db, userId);
    const std::int64_t now = _clock.nowSeconds();
    return json{{"access_token", accessToken(user, sessionId, now)},
                {"token_type", "bearer"},
                {"expires_in", kAccessLifetimeSeconds},
                {"expires_at", now + kAccessLifetimeSeconds},
                {"refresh_token", refreshToken},
                {"user", user}};
}

std::string SessionTokens::accessToken(const json& user, const std::string& sessionId,
                                       std::int64_t issuedAt) const {
    return _jwt.sign(json{{"iss", _issuer},
                          {"sub", user.at("id")},
                          {"aud", "authenticated"},
                          {"role", "authenticated"},
                          {"iat", issuedAt},
                          {"exp", issuedAt + kAccessLifetimeSeconds},
                          {"email", user.at("email")},
                          {"phone", ""},
                          {"app_metadata", user.at("app_metadata")},
                          {"user_metadata", user.at("user_metadata")},
                          {"aal", "aal1"},
                          {"amr", json::array({json{{"method", "password"}, {"timestamp", issuedAt}}})},
                          {"session_id", sessionId},
                          {"is_anonymous", false}});
}

std::optional<SessionTokens::Claims> SessionTokens::verifiedClaims(const std::string& token) const {
    {
        const std::lock_guard guard(_verifiedMutex);
        const auto found = _verified.find(token);
        if (found != _verified.end())
            return found->second;
    }
    // Not const: a missing claim reads as null instead of failing.
    auto claims = _jwt.verify(token);
    if (!claims || !(*claims)["sub"].is_string() || !(*claims)["session_id"].is_string() ||
        !(*claims)["exp"].is_number_integer() || claims->value("role", "") != "authenticated")
        return std::nullopt;
    Claims verified{(*claims)["sub"], (*claims)["session_id"], (*claims)["exp"].get<std::int64_t>()};
    const std::lock_guard guard(_verifiedMutex);
    // Bounded: a flood of distinct valid tokens starts the memory again instead of growing it.
    if (_verified.size() >= kVerifiedTokens)
        _verified.clear();
    _verified.emplace(token, verified);
    return verified;
}

TokenCheck SessionTokens::check(const std::string& header) const {
    TokenCheck result;
    if (header.empty())
        return result;
    static const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        result.status = TokenCheck::Status::Invalid;
        return result;
    }
    const std::string token = header.substr(prefix.size());
    if (token == _anonKey) {
        result.status = TokenCheck::Status::Anonymous;
        return result;
    }
    const std::optional<Claims> claims = verifiedClaims(token);
    if (!claims) {
        result.status = TokenCheck::Status::Invalid;
        return result;
    }
    if (claims->expiresAt <= _clock.nowSeconds()) {
        result.status = TokenCheck::Status::Expired;
        return result;
    }
    const std::string& userId = claims->userId;
    const std::string& sessionId = claims->sessionId;
    const auto rows = _db.query(
        "SELECT u.email FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.id = ? AND s.user_id = ?",
        {sessionId, userId});
    if (rows.empty()) {
        result.status = TokenCheck::Status::Revoked;
        return result;
    }
    result.status = TokenCheck::Status::Valid;
    result.caller = Caller{false, userId, sessionId, textOf(rows.front()[0])};
    return result;
}
