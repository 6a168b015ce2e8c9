#include "auth/RecoveryService.h"

#include "auth/AuthInput.h"
#include "auth/AuthThrottles.h"
#include "auth/EmailTokens.h"
#include "auth/SessionTokens.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "mail/Mailer.h"

using authinput::validation;
using nlohmann::json;

namespace {
constexpr std::int64_t kCodeLifetime = 3600;
constexpr int kMaxFailuresPerCode = 5;
} // namespace

RecoveryService::RecoveryService(Database& db, const Clock& clock, Mailer& mailer, EmailTokens& emailTokens,
                                 SessionTokens& tokens, AuthThrottles& throttles)
    : _db(db), _clock(clock), _mailer(mailer), _emailTokens(emailTokens), _tokens(tokens),
      _throttles(throttles) {}

void RecoveryService::sendCode(const json& body) {
    if (!body.is_object() || !body.value("email", json()).is_string())
        throw validation("An email address is required");
    const std::string email = authinput::normalisedEmail(body["email"].get<std::string>());
    if (!authinput::validEmail(email))
        throw validation("Unable to validate email address: invalid format");
    // Throttled the same way for unknown addresses, so the reply never tells them apart.
    _throttles.takeEmailSend(email);
    const auto rows = _db.query("SELECT id FROM users WHERE email = ?", {email});
    if (rows.empty())
        return;
    const std::string userId = textOf(rows.front()[0]);
    const std::string code = crypto::randomDigits(6);
    _emailTokens.storeCode(userId, code);
    _db.execute("UPDATE users SET recovery_sent_at = ? WHERE id = ?", {_clock.nowIso(), userId});
    if (!_mailer.send(email, "Your Panelwise password reset code",
                      "Your code to reset your Panelwise password is: " + code +
                          "\n\nIt expires in 1 hour. If you did not ask for it, ignore this email.\n"))
        throw ApiError::auth(500, "unexpected_failure", "Error sending recovery email");
}

json RecoveryService::verifyCode(const json& body) {
    if (!body.is_object() || !body.value("email", json()).is_string() ||
        !body.value("token", json()).is_string() || !body.value("type", json()).is_string())
        throw validation("email, token and type are required");
    if (body["type"] != "recovery")
        throw validation("Only recovery codes can be verified this way");
    const std::string email = authinput::normalisedEmail(body["email"].get<std::string>());
    const std::string code = authinput::trim(body["token"].get<std::string>());
    _throttles.checkRecovery(email);
    Transaction tx(_db);
    const auto rows = _db.query("SELECT u.id, t.token_hash, t.created_at, t.failures FROM users u "
                                "JOIN email_tokens t ON t.user_id = u.id AND t.kind = 'recovery' "
                                "WHERE u.email = ?",
                                {email});
    const bool known = !rows.empty();
    const std::string userId = known ? textOf(rows.front()[0]) : std::string();
    const bool fresh = known && _clock.nowSeconds() - intOf(rows.front()[2]) < kCodeLifetime &&
                       intOf(rows.front()[3]) < kMaxFailuresPerCode;
    if (!fresh || !crypto::equalConstantTime(textOf(rows.front()[1]), _emailTokens.codeHash(userId, code))) {
        _throttles.recoveryFailed(email);
        if (known)
            _db.execute(
                "UPDATE email_tokens SET failures = failures + 1 WHERE user_id = ? AND kind = 'recovery'",
                {userId});
        tx.commit();
        throw ApiError::auth(403, "otp_expired", "Token has expired or is invalid");
    }
    _db.execute("DELETE FROM email_tokens WHERE user_id = ? AND kind = 'recovery'", {userId});
    // The code reached the inbox, which proves the address as a confirmation link would.
    _db.execute("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?), last_sign_in_at = ? "
                "WHERE id = ?",
                {_clock.nowIso(), _clock.nowIso(), userId});
    json session = _tokens.openSession(userId);
    tx.commit();
    _throttles.recoverySucceeded(email);
    return session;
}
