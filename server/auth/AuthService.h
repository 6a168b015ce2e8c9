/*
 * Declares the auth service's account, session and recovery operations behind one class. It keeps
 * references to the database, clock, mailer, MAC and session tokens, so those must outlive it. It
 * owns four Throttle members whose per-address counts persist across calls and are consulted by
 * sign-in, sign-up, recovery and email sending.
 */
#pragma once
#include "auth/AuthSettings.h"
#include "auth/SessionTokens.h"
#include "core/Throttle.h"
#include "http/Caller.h"

#include <nlohmann/json.hpp>
#include <string>

class Clock;
class Database;
class Mailer;
class SecretMac;

// The account operations of the auth service. Each returns the reply body or throws ApiError.
class AuthService {
public:
    // Passwords with fewer UTF-8 characters than this are refused by checkPasswordPolicy with 422
    // weak_password.
    static constexpr int kMinPasswordLength = 10;

    AuthService(Database& db, const Clock& clock, Mailer& mailer, const SecretMac& mac, SessionTokens& tokens,
                AuthSettings settings);

    nlohmann::json signUp(const nlohmann::json& body, const std::string& redirectTo);
    nlohmann::json signInWithPassword(const nlohmann::json& body);
    nlohmann::json refresh(const nlohmann::json& body);
    nlohmann::json verifyRecoveryCode(const nlohmann::json& body);
    // The address to send the browser to after a confirmation link was followed.
    std::string followConfirmationLink(const std::string& token, const std::string& type,
                                       const std::string& redirectTo);
    nlohmann::json user(const Caller& caller);
    nlohmann::json updateUser(const Caller& caller, const nlohmann::json& body);
    void signOut(const Caller& caller, const std::string& scope);
    void sendRecoveryCode(const nlohmann::json& body);

    // Gives callers the same SessionTokens instance the service opens sessions with.
    SessionTokens& tokens() { return _tokens; }
    std::string allowedRedirect(const std::string& requested) const;

private:
    struct Credentials {
        std::string email;
        std::string password;
    };
    Credentials readCredentials(const nlohmann::json& body) const;
    void checkPasswordPolicy(const std::string& password) const;
    void takeEmailSend(const std::string& email);
    std::string createUser(const Credentials& credentials, bool confirmed);
    void sendConfirmation(const std::string& userId, const std::string& email, const std::string& redirectTo);
    std::string newEmailToken(const std::string& userId, const std::string& kind, const std::string& token);

    Database& _db;
    const Clock& _clock;
    Mailer& _mailer;
    const SecretMac& _mac;
    SessionTokens& _tokens;
    AuthSettings _settings;
    Throttle _signInFailures;
    Throttle _emailSendsPerMinute;
    Throttle _emailSendsPerHour;
    Throttle _recoveryFailures;
    // Hash of a random password, checked against when an address is unknown so that sign-in costs
    // the same either way.
    std::string _dummyHash;
};
