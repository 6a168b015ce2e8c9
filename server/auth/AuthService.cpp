/*
 * Implements the auth service's operations over the database: sign-up with an optional emailed
 * confirmation link, password sign-in, refresh-token rotation, six-digit recovery codes, password
 * change and sign-out. Email tokens are stored only as MACs in email_tokens, with their user and
 * kind, and are found again by recomputing the MAC; sessions come from SessionTokens. Per-address
 * throttles guard sign-in, recovery and email sending, and unknown addresses are made to cost and
 * look like known ones. Multi-step writes run inside a Transaction and take effect at commit.
 */
#include "auth/AuthService.h"

#include "auth/UserJson.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "core/SecretMac.h"
#include "db/Database.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "http/Http.h"
#include "mail/Mailer.h"

#include <algorithm>
#include <regex>
#include <sqlite3.h>

using nlohmann::json;

namespace {
// 24 * 3600 = 86400 seconds, so a link created at t still works at t + 86399.
constexpr std::int64_t kConfirmationLifetime = 24 * 3600;
constexpr std::int64_t kRecoveryLifetime = 3600;
// A recovery row whose failures count has reached this is treated as expired even when the code is
// right.
constexpr int kRecoveryMaxFailures = 5;

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool validEmail(const std::string& email) {
    static const std::regex pattern(R"([^@\s]+@[^@\s]+\.[^@\s]+)");
    return email.size() <= 254 && std::regex_match(email, pattern);
}

std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

ApiError validation(const std::string& message) {
    return ApiError::auth(400, "validation_failed", message);
}

ApiError invalidCredentials() {
    return ApiError::auth(400, "invalid_credentials", "Invalid login credentials");
}

// One reply for an unknown address, a stale row and a wrong code alike, so a guess cannot tell
// which case it hit.
ApiError otpExpired() {
    return ApiError::auth(403, "otp_expired", "Token has expired or is invalid");
}
} // namespace

// Each address may get 1 email per 60 seconds and 5 per hour; the sign-in and recovery failure
// throttles are built with 5 and 15 minutes. The dummy hash protects 32 random hex characters that
// no client can know.
AuthService::AuthService(Database& db, const Clock& clock, Mailer& mailer, const SecretMac& mac,
                         SessionTokens& tokens, AuthSettings settings)
    : _db(db),
      _clock(clock),
      _mailer(mailer),
      _mac(mac),
      _tokens(tokens),
      _settings(std::move(settings)),
      _signInFailures(clock, 5, std::chrono::minutes(15)),
      _emailSendsPerMinute(clock, 1, std::chrono::seconds(60)),
      _emailSendsPerHour(clock, 5, std::chrono::hours(1)),
      _recoveryFailures(clock, 5, std::chrono::minutes(15)),
      _dummyHash(crypto::hashPassword(crypto::hex(crypto::randomBytes(16)))) {}

AuthService::Credentials AuthService::readCredentials(const json& body) const {
    if (!body.is_object() || !body.contains("email") || !body["email"].is_string() || !body.contains("password") ||
        !body["password"].is_string())
        throw validation("An email address and a password are required");
    Credentials c{lower(trim(body["email"].get<std::string>())), body["password"].get<std::string>()};
    if (!validEmail(c.email))
        throw validation("Unable to validate email address: invalid format");
    return c;
}

void AuthService::checkPasswordPolicy(const std::string& password) const {
    if (characterCount(password) >= kMinPasswordLength)
        return;
    ApiError error = ApiError::auth(422, "weak_password",
                                    "Password should be at least " + std::to_string(kMinPasswordLength) +
                                        " characters.");
    // The 422 body gains weak_password.reasons = ["length"] beside the usual fields, keeping
    // status and headers.
    json body = error.body();
    body["weak_password"] = {{"reasons", {"length"}}};
    throw ApiError(error.status(), body, error.headers());
}

// Both windows are checked before either records, so a send refused by the hourly limit does not
// also use up the per-minute one.
void AuthService::takeEmailSend(const std::string& email) {
    if (_emailSendsPerMinute.exceeded(email) || _emailSendsPerHour.exceeded(email))
        throw ApiError::auth(429, "over_email_send_rate_limit", "Email rate limit exceeded");
    _emailSendsPerMinute.record(email);
    _emailSendsPerHour.record(email);
}

std::string AuthService::allowedRedirect(const std::string& requested) const {
    const auto& allowed = _settings.allowedRedirects;
    auto same = [](std::string a, std::string b) {
        while (a.size() > 1 && a.back() == '/')
            a.pop_back();
        while (b.size() > 1 && b.back() == '/')
            b.pop_back();
        return a == b;
    };
    for (const std::string& entry : allowed)
        if (same(entry, requested))
            return requested;
    return allowed.front();
}

// Stores only the MAC of the token and returns the plain token for the email. Recovery codes are
// MACed as "userId:code" because six digits repeat across users and are checked per user. Signup
// tokens are MACed alone because followConfirmationLink finds them by hash without knowing the
// user. A row that clashes on the table's keys is replaced, with failures reset to 0.
std::string AuthService::newEmailToken(const std::string& userId, const std::string& kind, const std::string& token) {
    _db.execute("INSERT OR REPLACE INTO email_tokens (user_id, kind, token_hash, created_at, failures) "
                    "VALUES (?, ?, ?, ?, 0)",
                    {userId, kind, _mac.of(kind, kind == "recovery" ? userId + ":" + token : token),
                     _clock.nowSeconds()});
    return token;
}

// Hashes the password before opening the transaction; the users and profiles rows share one id and
// commit together.
std::string AuthService::createUser(const Credentials& credentials, bool confirmed) {
    const std::string hash = crypto::hashPassword(credentials.password);
    const std::string id = crypto::newUuid();
    const std::string now = _clock.nowIso();
    Transaction tx(_db);
    try {
        _db.execute("INSERT INTO users (id, email, password_hash, email_confirmed_at, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        {id, credentials.email, hash, confirmed ? SqlValue(now) : SqlValue(nullptr), now, now});
    } catch (const SqlError& error) {
        // A UNIQUE violation from the insert becomes 422 user_already_exists; any other SQL error
        // is rethrown unchanged.
        if (error.code() == SQLITE_CONSTRAINT_UNIQUE)
            throw ApiError::auth(422, "user_already_exists", "User already registered");
        throw;
    }
    _db.execute("INSERT INTO profiles (id, created_at, updated_at) VALUES (?, ?, ?)", {id, now, now});
    tx.commit();
    return id;
}

void AuthService::sendConfirmation(const std::string& userId, const std::string& email,
                                   const std::string& redirectTo) {
    const std::string token = newEmailToken(userId, "signup", crypto::base64Url(crypto::randomBytes(24)));
    // The redirect is clamped by allowedRedirect and URL-encoded before it enters the link, so the
    // link can only lead back to an allowed address.
    const std::string link = _settings.baseUrl + "/auth/v1/verify?token=" + token +
                             "&type=signup&redirect_to=" + http::urlEncode(allowedRedirect(redirectTo));
    _db.execute("UPDATE users SET confirmation_sent_at = ? WHERE id = ?", {_clock.nowIso(), userId});
    if (!_mailer.send(email, "Confirm your Panelwise account",
                          "Welcome to Panelwise.\n\nFollow this link to confirm your email address:\n" + link +
                              "\n\nIf you did not create an account, ignore this email.\n"))
        throw ApiError::auth(500, "unexpected_failure", "Error sending confirmation email");
}

json AuthService::signUp(const json& body, const std::string& redirectTo) {
    const Credentials credentials = readCredentials(body);
    checkPasswordPolicy(credentials.password);
    const auto existing =
        _db.query("SELECT id, email_confirmed_at FROM users WHERE email = ?", {credentials.email});
    // With confirmEmail off, a known address is refused outright, and a new one gets a confirmed
    // account and a session at once.
    const bool confirm = _settings.confirmEmail;
    if (!existing.empty()) {
        if (!confirm)
            throw ApiError::auth(422, "user_already_exists", "User already registered");
        // Never tell a stranger that the address has an account: even the email allowance is
        // spent as if a confirmation went out.
        takeEmailSend(credentials.email);
        // An already confirmed account gets a decoy user body and no email; an unconfirmed one
        // gets a fresh confirmation link and its own record with identities emptied.
        if (!isNull(existing.front()[1]))
            return userjson::decoy(credentials.email, _clock.nowIso());
        const std::string userId = textOf(existing.front()[0]);
        sendConfirmation(userId, credentials.email, redirectTo);
        json user = userjson::load(_db, userId);
        user["identities"] = json::array();
        return user;
    }
    // The allowance is taken before the user row exists, so a 429 leaves nothing to clean up.
    if (confirm)
        takeEmailSend(credentials.email);
    const std::string userId = createUser(credentials, !confirm);
    if (!confirm)
        return _tokens.openSession(userId);
    // If mailing fails, the new users row is deleted so the address can sign up again, and the
    // error still reaches the client.
    try {
        sendConfirmation(userId, credentials.email, redirectTo);
    } catch (...) {
        _db.execute("DELETE FROM users WHERE id = ?", {userId});
        throw;
    }
    return userjson::load(_db, userId);
}

json AuthService::signInWithPassword(const json& body) {
    // Absent fields read as null through value(), so a missing email or password fails the string
    // test just as a wrong type does.
    if (!body.is_object() || !body.value("email", json()).is_string() || !body.value("password", json()).is_string())
        throw validation("An email address and a password are required");
    const std::string email = lower(trim(body["email"].get<std::string>()));
    const std::string password = body["password"];
    if (_signInFailures.exceeded(email))
        throw ApiError::auth(429, "over_request_rate_limit", "Too many sign-in attempts. Try again later.");
    const auto rows = _db.query("SELECT id, password_hash, email_confirmed_at FROM users WHERE email = ?", {email});
    // Hash even for an unknown address, so the reply time does not reveal which addresses exist.
    const bool matches = crypto::verifyPassword(rows.empty() ? _dummyHash : textOf(rows.front()[1]), password);
    // A wrong password and an unknown address record the same failure and throw the same error.
    if (rows.empty() || !matches) {
        _signInFailures.record(email);
        throw invalidCredentials();
    }
    // Reached only after the password matched, so email_not_confirmed tells nothing to someone
    // without the password; the failure count is left as it was.
    if (isNull(rows.front()[2]))
        throw ApiError::auth(400, "email_not_confirmed", "Email not confirmed");
    _signInFailures.clear(email);
    const std::string userId = textOf(rows.front()[0]);
    _db.execute("UPDATE users SET last_sign_in_at = ? WHERE id = ?", {_clock.nowIso(), userId});
    return _tokens.openSession(userId);
}

// Rotates a refresh token: the presented token is found by hash, marked revoked, and replaced by a
// new one for the same session, all in one transaction.
json AuthService::refresh(const json& body) {
    if (!body.is_object() || !body.value("refresh_token", json()).is_string())
        throw validation("A refresh token is required");
    const std::string hash = _tokens.refreshTokenHash(body["refresh_token"].get<std::string>());
    Transaction tx(_db);
    const auto rows = _db.query("SELECT r.session_id, r.revoked, s.user_id FROM refresh_tokens r "
                                    "JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?",
                                    {hash});
    if (rows.empty())
        throw ApiError::auth(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    const std::string sessionId = textOf(rows.front()[0]);
    if (intOf(rows.front()[1]) != 0) {
        // A rotated token came back: someone holds a copy, so the whole session ends.
        _db.execute("DELETE FROM sessions WHERE id = ?", {sessionId});
        // Committed before throwing so the session deletion persists although the request fails.
        tx.commit();
        throw ApiError::auth(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    _db.execute("UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?", {hash});
    const std::string next = _tokens.newRefreshToken(sessionId);
    json session = _tokens.sessionJson(textOf(rows.front()[2]), sessionId, next);
    tx.commit();
    return session;
}

json AuthService::verifyRecoveryCode(const json& body) {
    if (!body.is_object() || !body.value("email", json()).is_string() || !body.value("token", json()).is_string() ||
        !body.value("type", json()).is_string())
        throw validation("email, token and type are required");
    // Only recovery codes are accepted here; signup tokens go through followConfirmationLink.
    if (body["type"] != "recovery")
        throw validation("Only recovery codes can be verified this way");
    const std::string email = lower(trim(body["email"].get<std::string>()));
    const std::string code = trim(body["token"].get<std::string>());
    if (_recoveryFailures.exceeded(email))
        throw ApiError::auth(429, "over_request_rate_limit", "Too many attempts. Try again later.");
    Transaction tx(_db);
    const auto rows = _db.query("SELECT u.id, t.token_hash, t.created_at, t.failures FROM users u "
                                    "JOIN email_tokens t ON t.user_id = u.id AND t.kind = 'recovery' "
                                    "WHERE u.email = ?",
                                    {email});
    const bool known = !rows.empty();
    const std::string userId = known ? textOf(rows.front()[0]) : std::string();
    // fresh needs a row, an age under kRecoveryLifetime and fewer than kRecoveryMaxFailures
    // failures. A code created at 1000 is fresh at 4599 and stale at 4600, and a row with failures
    // 5 is stale regardless.
    const bool fresh = known && _clock.nowSeconds() - intOf(rows.front()[2]) < kRecoveryLifetime &&
                       intOf(rows.front()[3]) < kRecoveryMaxFailures;
    // With no row, fresh is false, so the short-circuit never reads rows.front(); the MAC is
    // compared in constant time.
    if (!fresh || !crypto::equalConstantTime(textOf(rows.front()[1]), _mac.of("recovery", userId + ":" + code))) {
        _recoveryFailures.record(email);
        if (known)
            _db.execute("UPDATE email_tokens SET failures = failures + 1 WHERE user_id = ? AND kind = 'recovery'",
                            {userId});
        // Committed before throwing so the raised failures count survives the error.
        tx.commit();
        throw otpExpired();
    }
    // The code is single use: its row is deleted before the session opens.
    _db.execute("DELETE FROM email_tokens WHERE user_id = ? AND kind = 'recovery'", {userId});
    // The code reached the inbox, which proves the address as a confirmation link would.
    _db.execute("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?), last_sign_in_at = ? "
                    "WHERE id = ?",
                    {_clock.nowIso(), _clock.nowIso(), userId});
    json session = _tokens.openSession(userId);
    tx.commit();
    _recoveryFailures.clear(email);
    return session;
}

// Both outcomes return an address under the clamped redirect target. A failure carries an
// otp_expired error in the fragment, and success carries the new session's tokens.
std::string AuthService::followConfirmationLink(const std::string& token, const std::string& type,
                                                const std::string& redirectTo) {
    const std::string target = allowedRedirect(redirectTo);
    const std::string failure = target +
                                "#error=access_denied&error_code=otp_expired&error_description=" +
                                http::urlEncode("Email link is invalid or has expired");
    if (type != "signup" || token.empty())
        return failure;
    Transaction tx(_db);
    const auto rows = _db.query("SELECT user_id, created_at FROM email_tokens WHERE kind = 'signup' AND "
                                    "token_hash = ?",
                                    {_mac.of("signup", token)});
    // A missing row and a token at least 86400 seconds old lead to the same failure address.
    if (rows.empty() || _clock.nowSeconds() - intOf(rows.front()[1]) >= kConfirmationLifetime)
        return failure;
    const std::string userId = textOf(rows.front()[0]);
    // The user's signup rows are deleted, so the link works only once.
    _db.execute("DELETE FROM email_tokens WHERE user_id = ? AND kind = 'signup'", {userId});
    const std::string now = _clock.nowIso();
    // COALESCE keeps the first confirmation time if the account was already confirmed.
    _db.execute("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?), last_sign_in_at = ?, "
                    "updated_at = ? WHERE id = ?",
                    {now, now, now, userId});
    const json session = _tokens.openSession(userId);
    tx.commit();
    // The session travels in the URL fragment, which browsers do not send to the target server.
    return target + "#access_token=" + session["access_token"].get<std::string>() +
           "&expires_at=" + std::to_string(session["expires_at"].get<std::int64_t>()) +
           "&expires_in=" + std::to_string(SessionTokens::kAccessLifetimeSeconds) +
           "&refresh_token=" + session["refresh_token"].get<std::string>() + "&token_type=bearer&type=signup";
}

json AuthService::user(const Caller& caller) {
    return userjson::load(_db, caller.userId);
}

// Only the password can change. An email key is refused, and a body with neither key returns the
// current record unchanged.
json AuthService::updateUser(const Caller& caller, const json& body) {
    if (!body.is_object())
        throw validation("A JSON object is required");
    if (body.contains("email"))
        throw validation("Changing the email address is not supported");
    if (body.contains("password")) {
        if (!body["password"].is_string())
            throw validation("password must be text");
        const std::string password = body["password"];
        checkPasswordPolicy(password);
        const auto rows = _db.query("SELECT password_hash FROM users WHERE id = ?", {caller.userId});
        // A new password equal to the current one is refused with 422 same_password before any
        // hashing or writing.
        if (!rows.empty() && crypto::verifyPassword(textOf(rows.front()[0]), password))
            throw ApiError::auth(422, "same_password", "New password should be different from the old password.");
        const std::string hash = crypto::hashPassword(password);
        Transaction tx(_db);
        _db.execute("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
                        {hash, _clock.nowIso(), caller.userId});
        // Whoever knew the old password loses every session but this one.
        _db.execute("DELETE FROM sessions WHERE user_id = ? AND id <> ?", {caller.userId, caller.sessionId});
        tx.commit();
    }
    return userjson::load(_db, caller.userId);
}

void AuthService::signOut(const Caller& caller, const std::string& scope) {
    // An empty scope means global. local ends only the calling session, others ends every session
    // but that one, and any other value is a 400.
    if (scope == "local")
        _db.execute("DELETE FROM sessions WHERE id = ?", {caller.sessionId});
    else if (scope == "others")
        _db.execute("DELETE FROM sessions WHERE user_id = ? AND id <> ?", {caller.userId, caller.sessionId});
    else if (scope.empty() || scope == "global")
        _db.execute("DELETE FROM sessions WHERE user_id = ?", {caller.userId});
    else
        throw validation("scope must be global, local or others");
}

void AuthService::sendRecoveryCode(const json& body) {
    if (!body.is_object() || !body.value("email", json()).is_string())
        throw validation("An email address is required");
    const std::string email = lower(trim(body["email"].get<std::string>()));
    if (!validEmail(email))
        throw validation("Unable to validate email address: invalid format");
    // Throttled the same way for unknown addresses, so the reply never tells them apart.
    takeEmailSend(email);
    const auto rows = _db.query("SELECT id FROM users WHERE email = ?", {email});
    // An unknown address ends here without a token or email, and the caller still replies as it
    // would for a known one.
    if (rows.empty())
        return;
    const std::string userId = textOf(rows.front()[0]);
    const std::string code = newEmailToken(userId, "recovery", crypto::randomDigits(6));
    _db.execute("UPDATE users SET recovery_sent_at = ? WHERE id = ?", {_clock.nowIso(), userId});
    if (!_mailer.send(email, "Your Panelwise password reset code",
                          "Your code to reset your Panelwise password is: " + code +
                              "\n\nIt expires in 1 hour. If you did not ask for it, ignore this email.\n"))
        throw ApiError::auth(500, "unexpected_failure", "Error sending recovery email");
}
