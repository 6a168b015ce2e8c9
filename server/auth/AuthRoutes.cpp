/*
 * Maps the /auth/v1 HTTP endpoints onto the account, session and recovery services. Each handler
 * is wrapped by http::guarded for the auth service and parses its body with the same service tag.
 * JSON results go out as 200 through reply. The user endpoints and logout first turn the
 * Authorization header into a Caller with requireUser. The handlers capture the AuthServices
 * references by value, so the referenced services must outlive the server.
 */
#include "auth/AuthRoutes.h"

#include "auth/AccountService.h"
#include "auth/RecoveryService.h"
#include "auth/SessionService.h"
#include "auth/SessionTokens.h"
#include "http/Http.h"

using nlohmann::json;

namespace {
// Turns each TokenCheck status into a Caller or an auth error: a missing or anonymous token gives
// 401, a token whose session is gone gives 403 session_not_found, and an invalid or expired one
// gives 403 bad_jwt.
Caller requireUser(const SessionTokens& tokens, const httplib::Request& req) {
    const TokenCheck check = tokens.check(req.get_header_value("Authorization"));
    switch (check.status) {
    case TokenCheck::Status::Valid:
        return check.caller;
    case TokenCheck::Status::Missing:
    case TokenCheck::Status::Anonymous:
        throw ApiError::auth(401, "no_authorization", "This endpoint requires a valid Bearer token");
    case TokenCheck::Status::Revoked:
        throw ApiError::auth(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    case TokenCheck::Status::Invalid:
    case TokenCheck::Status::Expired:
        break;
    }
    // Reached by the Invalid and Expired cases, and by any status value the switch does not list.
    throw ApiError::auth(403, "bad_jwt",
                         "invalid JWT: unable to parse or verify signature, token is expired");
}

void reply(httplib::Response& res, const json& body) {
    // Every JSON reply carries the API version header before the 200 body.
    res.set_header("X-Supabase-Api-Version", "2024-01-01");
    http::sendJson(res, 200, body);
}

auto guarded(http::Handler handler) {
    return http::guarded(Service::Auth, std::move(handler));
}
} // namespace

void registerAuthRoutes(httplib::Server& server, AuthServices auth) {
    server.Post("/auth/v1/signup", guarded([auth](const auto& req, auto& res) {
                    reply(res, auth.accounts.signUp(http::parseBody(req, Service::Auth),
                                                    req.get_param_value("redirect_to")));
                }));
    server.Post("/auth/v1/token", guarded([auth](const auto& req, auto& res) {
                    const std::string grant = req.get_param_value("grant_type");
                    const json body = http::parseBody(req, Service::Auth);
                    // The body is parsed before grant_type is looked at, so body errors from
                    // parseBody come ahead of the unsupported-grant error.
                    if (grant == "password")
                        reply(res, auth.sessions.signInWithPassword(body));
                    else if (grant == "refresh_token")
                        reply(res, auth.sessions.refresh(body));
                    else
                        throw ApiError::auth(400, "validation_failed", "Unsupported grant_type");
                }));
    server.Post("/auth/v1/verify", guarded([auth](const auto& req, auto& res) {
                    reply(res, auth.recovery.verifyCode(http::parseBody(req, Service::Auth)));
                }));
    // Opened from an email, so it carries no key; the token in the link is the credential.
    server.Get("/auth/v1/verify", guarded([auth](const auto& req, auto& res) {
                   // The outcome, success or failure, travels in the returned address rather than
                   // in the status, so the browser is always sent on with 303.
                   res.set_redirect(auth.accounts.followConfirmationLink(req.get_param_value("token"),
                                                                         req.get_param_value("type"),
                                                                         req.get_param_value("redirect_to")),
                                    303);
               }));
    server.Get("/auth/v1/user", guarded([auth](const auto& req, auto& res) {
                   reply(res, auth.accounts.user(requireUser(auth.tokens, req)));
               }));
    server.Put("/auth/v1/user", guarded([auth](const auto& req, auto& res) {
                   const Caller caller = requireUser(auth.tokens, req);
                   reply(res, auth.accounts.updateUser(caller, http::parseBody(req, Service::Auth)));
               }));
    server.Post("/auth/v1/logout", guarded([auth](const auto& req, auto& res) {
                    auth.sessions.signOut(requireUser(auth.tokens, req), req.get_param_value("scope"));
                    // Sign-out answers 204 with no body instead of going through reply.
                    res.status = 204;
                }));
    server.Post("/auth/v1/recover", guarded([auth](const auto& req, auto& res) {
                    auth.recovery.sendCode(http::parseBody(req, Service::Auth));
                    // The reply is the same empty object whether or not the address has an
                    // account.
                    reply(res, json::object());
                }));
}
