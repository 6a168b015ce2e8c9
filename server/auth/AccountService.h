#pragma once
#include "auth/AuthInput.h"
#include "auth/AuthSettings.h"
#include "http/Caller.h"

#include <nlohmann/json.hpp>
#include <string>

class AuthThrottles;
class Clock;
class Database;
class EmailTokens;
class Mailer;
class SessionTokens;

// Accounts: sign-up, the emailed confirmation link, and the signed-in user's own record. Each
// operation returns the reply body or throws ApiError.
class AccountService {
  public:
    AccountService(Database& db, const Clock& clock, Mailer& mailer, EmailTokens& emailTokens,
                   SessionTokens& tokens, AuthThrottles& throttles, AuthSettings settings);

    nlohmann::json signUp(const nlohmann::json& body, const std::string& redirectTo);
    // The address to send the browser to after a confirmation link was followed.
    std::string followConfirmationLink(const std::string& token, const std::string& type,
                                       const std::string& redirectTo);
    nlohmann::json user(const Caller& caller);
    // Changes the password; every other session of the user ends.
    nlohmann::json updateUser(const Caller& caller, const nlohmann::json& body);

  private:
    std::string allowedRedirect(const std::string& requested) const;
    std::string createUser(const authinput::Credentials& credentials, bool confirmed);
    void sendConfirmation(const std::string& userId, const std::string& email, const std::string& redirectTo);

    Database& _db;
    const Clock& _clock;
    Mailer& _mailer;
    EmailTokens& _emailTokens;
    SessionTokens& _tokens;
    AuthThrottles& _throttles;
    AuthSettings _settings;
};
