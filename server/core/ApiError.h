#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The one error type of the server: the HTTP status, the body and any extra headers are decided
// where the error is raised, in the shape of the service that raises it.
class ApiError : public std::runtime_error {
  public:
    ApiError(int status, nlohmann::json body, std::vector<std::pair<std::string, std::string>> headers = {});

    int status() const { return _status; }
    const nlohmann::json& body() const { return _body; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return _headers; }

    // Gateway refusal (missing or wrong apikey): {"message":…}.
    static ApiError gateway(int status, const std::string& message);
    // Auth service: {"code","message"} plus the version and error-code headers.
    static ApiError auth(int status, const std::string& code, const std::string& message);
    // Data API: {"code","message","details","hint"}.
    static ApiError rest(int status, const std::string& code, const std::string& message,
                         nlohmann::json details = nullptr, nlohmann::json hint = nullptr);
    // A server rule raised in a procedure: 400 P0001 with the rule code as message.
    static ApiError rule(const std::string& ruleCode);
    // Access denied: 401 for the anonymous role, 403 for a user.
    static ApiError accessDenied(bool anonymous, const std::string& message);
    // Storage: HTTP 400 for client errors with {"statusCode","code","error","message"}.
    static ApiError storage(const std::string& statusCode, const std::string& code, const std::string& error,
                            const std::string& message);
    // Server functions: {"error":<rule code>} with a 4xx status.
    static ApiError function(int status, const std::string& code,
                             nlohmann::json extra = nlohmann::json::object());

  private:
    int _status;
    nlohmann::json _body;
    std::vector<std::pair<std::string, std::string>> _headers;
};
