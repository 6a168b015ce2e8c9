#include "core/ApiError.h"

using nlohmann::json;

ApiError::ApiError(int status, json body, std::vector<std::pair<std::string, std::string>> headers)
    : std::runtime_error(body.dump()), _status(status), _body(std::move(body)), _headers(std::move(headers)) {
}

ApiError ApiError::gateway(int status, const std::string& message) {
    return ApiError(status, json{{"message", message}});
}

ApiError ApiError::auth(int status, const std::string& code, const std::string& message) {
    return ApiError(status, json{{"code", code}, {"message", message}},
                    {{"X-Supabase-Api-Version", "2024-01-01"}, {"x-sb-error-code", code}});
}

ApiError ApiError::rest(int status, const std::string& code, const std::string& message, json details,
                        json hint) {
    return ApiError(status, json{{"code", code}, {"message", message}, {"details", details}, {"hint", hint}});
}

ApiError ApiError::rule(const std::string& ruleCode) {
    return rest(400, "P0001", ruleCode);
}

ApiError ApiError::accessDenied(bool anonymous, const std::string& message) {
    return rest(anonymous ? 401 : 403, "42501", message);
}

ApiError ApiError::storage(const std::string& statusCode, const std::string& code, const std::string& error,
                           const std::string& message) {
    const int status = statusCode.starts_with('5') ? 500 : 400;
    return ApiError(status,
                    json{{"statusCode", statusCode}, {"code", code}, {"error", error}, {"message", message}});
}

ApiError ApiError::function(int status, const std::string& code, json extra) {
    json body = extra.is_object() ? std::move(extra) : json::object();
    body["error"] = code;
    return ApiError(status, std::move(body));
}
