#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "core/SecretMac.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "functions/FunctionRegistry.h"
#include "functions/handlers/FunctionList.h"
#include "mail/Mailer.h"

using nlohmann::json;

// The emailed code that every new session must enter. Limits (also in server/README.md):
// a code has 6 digits and lives 5 minutes; one send per session per minute; five sends per user
// per hour; five tries per code; ten wrong codes within 30 minutes lock the user's second step
// for 30 minutes.
namespace {
constexpr std::int64_t kCodeLifetime = 5 * 60;
constexpr std::int64_t kResendAfter = 60;
constexpr std::int64_t kSendWindow = 3600;
constexpr int kSendsPerWindow = 5;
constexpr int kTriesPerCode = 5;
constexpr std::int64_t kFailureWindow = 30 * 60;
constexpr int kFailuresBeforeLock = 10;
constexpr std::int64_t kLockDuration = 30 * 60;

std::string readPurpose(const json& body) {
    if (!body.contains("purpose") || !body["purpose"].is_string() || body["purpose"] != "sign_in")
        throw ApiError::function(400, "invalid_request", {{"field", "purpose"}});
    return "sign_in";
}

std::string masked(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0)
        return email;
    return email.substr(0, 1) + std::string(std::min<std::size_t>(at - 1, 3) + 0, '*') + email.substr(at);
}

std::string codeDigest(const SecretMac& mac, const std::string& sessionId, const std::string& code) {
    return mac.of("second-step", sessionId + ":" + code);
}

std::int64_t lockedFor(Database& db, const std::string& userId, std::int64_t now) {
    const auto rows = db.query("SELECT locked_until FROM otp_locks WHERE user_id = ?", {userId});
    return rows.empty() ? 0 : std::max<std::int64_t>(0, intOf(rows.front()[0]) - now);
}

json otpSend(FunctionCall& call) {
    const std::string purpose = readPurpose(call.body);
    if (call.body.value("channel", json()) != json("email"))
        throw ApiError::function(400, "invalid_request", {{"field", "channel"}});
    Database& db = call.db;
    const Caller& caller = call.caller;
    const std::int64_t now = call.clock.nowSeconds();
    const std::string code = crypto::randomDigits(6);
    const std::string codeHash = codeDigest(call.mac, caller.sessionId, code);
    std::int64_t sendId = 0;
    {
        Transaction tx(db);
        if (const auto wait = lockedFor(db, caller.userId, now); wait > 0)
            throw ApiError::function(429, "locked", {{"retry_after", wait}});
        const auto last = db.query("SELECT MAX(at) FROM otp_sends WHERE session_id = ?", {caller.sessionId});
        if (!isNull(last.front()[0]) && now - intOf(last.front()[0]) < kResendAfter)
            throw ApiError::function(429, "cooldown",
                                     {{"retry_after", kResendAfter - (now - intOf(last.front()[0]))}});
        const auto sent = db.query("SELECT COUNT(*) FROM otp_sends WHERE user_id = ? AND at > ?",
                                   {caller.userId, now - kSendWindow});
        if (intOf(sent.front()[0]) >= kSendsPerWindow)
            throw ApiError::function(429, "rate_limited");
        db.execute("INSERT OR REPLACE INTO otp_codes "
                   "(session_id, user_id, purpose, code_hash, created_at, attempts, dead) "
                   "VALUES (?, ?, ?, ?, ?, 0, 0)",
                   {caller.sessionId, caller.userId, purpose, codeHash, now});
        sendId =
            intOf(db.query("INSERT INTO otp_sends (user_id, session_id, at) VALUES (?, ?, ?) RETURNING rowid",
                           {caller.userId, caller.sessionId, now})
                      .front()[0]);
        tx.commit();
    }
    // The email is written after the commit: the slow file write holds no lock, and the code it
    // carries is already valid when it arrives.
    if (!call.mailer.send(caller.email, "Your Panelwise sign-in code",
                          "Your Panelwise sign-in code is: " + code +
                              "\n\nIt expires in 5 minutes. If you did not try to sign in, change your "
                              "password.\n")) {
        // Nobody received this code: forget it and its send, so the failure starts no cooldown
        // and spends none of the hourly allowance.
        Transaction undo(db);
        db.execute("DELETE FROM otp_sends WHERE rowid = ?", {sendId});
        db.execute("DELETE FROM otp_codes WHERE session_id = ? AND code_hash = ?",
                   {caller.sessionId, codeHash});
        undo.commit();
        throw ApiError::function(424, "delivery_failed");
    }
    return json{{"to", masked(caller.email)}, {"resend_after", kResendAfter}};
}

// Records a wrong code; returns the rule to answer with.
std::string recordFailure(Database& db, const Caller& caller, std::int64_t now, std::int64_t attempts) {
    db.execute("UPDATE otp_codes SET attempts = ? WHERE session_id = ?", {attempts, caller.sessionId});
    db.execute("INSERT INTO otp_failures (user_id, at) VALUES (?, ?)", {caller.userId, now});
    const auto failures = db.query("SELECT COUNT(*) FROM otp_failures WHERE user_id = ? AND at > ?",
                                   {caller.userId, now - kFailureWindow});
    if (intOf(failures.front()[0]) >= kFailuresBeforeLock) {
        db.execute("INSERT OR REPLACE INTO otp_locks (user_id, locked_until) VALUES (?, ?)",
                   {caller.userId, now + kLockDuration});
        db.execute("DELETE FROM otp_failures WHERE user_id = ?", {caller.userId});
        db.execute("UPDATE otp_codes SET dead = 1 WHERE user_id = ?", {caller.userId});
        return "locked";
    }
    if (attempts >= kTriesPerCode) {
        db.execute("UPDATE otp_codes SET dead = 1 WHERE session_id = ?", {caller.sessionId});
        return "too_many_attempts";
    }
    return "wrong_code";
}

json otpVerify(FunctionCall& call) {
    const std::string purpose = readPurpose(call.body);
    if (!call.body.contains("code") || !call.body["code"].is_string())
        throw ApiError::function(400, "invalid_request", {{"field", "code"}});
    const std::string code = call.body["code"];
    Database& db = call.db;
    const Caller& caller = call.caller;
    const std::int64_t now = call.clock.nowSeconds();
    Transaction tx(db);
    if (const auto wait = lockedFor(db, caller.userId, now); wait > 0)
        throw ApiError::function(429, "locked", {{"retry_after", wait}});
    const auto rows = db.query("SELECT code_hash, created_at, attempts FROM otp_codes "
                               "WHERE session_id = ? AND purpose = ? AND dead = 0",
                               {caller.sessionId, purpose});
    if (rows.empty())
        throw ApiError::function(400, "no_code");
    if (now - intOf(rows.front()[1]) >= kCodeLifetime)
        throw ApiError::function(400, "expired");
    const std::int64_t attempts = intOf(rows.front()[2]);
    if (attempts >= kTriesPerCode)
        throw ApiError::function(400, "too_many_attempts");
    if (!crypto::equalConstantTime(textOf(rows.front()[0]), codeDigest(call.mac, caller.sessionId, code))) {
        const std::string rule = recordFailure(db, caller, now, attempts + 1);
        tx.commit();
        throw ApiError::function(rule == "locked" ? 429 : 400, rule);
    }
    db.execute("DELETE FROM otp_codes WHERE session_id = ?", {caller.sessionId});
    db.execute("UPDATE sessions SET second_factor_at = ? WHERE id = ?", {now, caller.sessionId});
    tx.commit();
    return json{{"verified", true}};
}
} // namespace

void functions::addSecondStepFunctions(FunctionRegistry& registry) {
    registry.add("otp-send", {otpSend});
    registry.add("otp-verify", {otpVerify});
}
