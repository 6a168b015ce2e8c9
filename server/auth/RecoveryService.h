#pragma once
#include <nlohmann/json.hpp>
#include <string>

class AuthThrottles;
class Clock;
class Database;
class EmailTokens;
class Mailer;
class SessionTokens;

// Password recovery: a six-digit code by email that signs the user in, after which the client
// sets a new password. Unknown addresses get the same answers as known ones.
class RecoveryService {
  public:
    RecoveryService(Database& db, const Clock& clock, Mailer& mailer, EmailTokens& emailTokens,
                    SessionTokens& tokens, AuthThrottles& throttles);

    void sendCode(const nlohmann::json& body);
    // The session the code opens, or 403 `otp_expired` for a wrong, used or expired code.
    nlohmann::json verifyCode(const nlohmann::json& body);

  private:
    Database& _db;
    const Clock& _clock;
    Mailer& _mailer;
    EmailTokens& _emailTokens;
    SessionTokens& _tokens;
    AuthThrottles& _throttles;
};
