#pragma once
#include "auth/TokenCheck.h"

#include <nlohmann/json.hpp>
#include <string>

struct ServerContext;

// Issues sessions (access and refresh tokens) and checks access tokens against live sessions.
class SessionTokens {
public:
    static constexpr int kAccessLifetimeSeconds = 3600;

    explicit SessionTokens(ServerContext& ctx);
    // Creates a session for the user and returns the session JSON of the protocol.
    nlohmann::json openSession(const std::string& userId);
    // Returns the session JSON with a new access token and the given refresh token.
    nlohmann::json sessionJson(const std::string& userId, const std::string& sessionId,
                               const std::string& refreshToken);
    std::string newRefreshToken(const std::string& sessionId);
    TokenCheck check(const std::string& authorizationHeader) const;

private:
    std::string accessToken(const nlohmann::json& user, const std::string& sessionId, std::int64_t issuedAt);

    ServerContext& _ctx;
};
