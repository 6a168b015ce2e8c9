#pragma once
#include "http/Caller.h"

#include <nlohmann/json.hpp>
#include <string>

class AuthThrottles;
class Clock;
class Database;
class SessionTokens;

// Sessions: password sign-in, refresh with rotation (a refresh token that comes back after it was
// rotated ends its session) and sign-out. Each operation returns the reply body or throws ApiError.
class SessionService {
  public:
    SessionService(Database& db, const Clock& clock, SessionTokens& tokens, AuthThrottles& throttles);

    nlohmann::json signInWithPassword(const nlohmann::json& body);
    nlohmann::json refresh(const nlohmann::json& body);
    // `scope`: global (every session of the user, the default), local (this one) or others.
    void signOut(const Caller& caller, const std::string& scope);

  private:
    Database& _db;
    const Clock& _clock;
    SessionTokens& _tokens;
    AuthThrottles& _throttles;
    std::string _dummyHash;
};
