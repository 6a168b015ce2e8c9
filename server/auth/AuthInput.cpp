/*
 * Helpers that turn a client's JSON into checked sign-up input, throwing an ApiError on any
 * failure so callers get either well-formed credentials or an exception. readCredentials combines
 * trimming, lower-casing and the email pattern, while requireStrongPassword is a separate check
 * the caller runs afterwards.
 */
#include "auth/AuthInput.h"

#include <algorithm>
#include <regex>

using nlohmann::json;

namespace authinput {

namespace {
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a letter stored in two
// bytes counts once toward the minimum.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}
} // namespace

ApiError validation(const std::string& message) {
    return ApiError::auth(400, "validation_failed", message);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Both ends are known to be non-blank here, so "  a b " yields "a b"; an all-blank input has
    // already taken the early return.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string normalisedEmail(const std::string& raw) {
    return lower(trim(raw));
}

bool validEmail(const std::string& email) {
    // The 254-byte cap is tested first, then one @ with non-space text on both sides and a dot
    // after it.
    static const std::regex pattern(R"([^@\s]+@[^@\s]+\.[^@\s]+)");
    return email.size() <= 254 && std::regex_match(email, pattern);
}

Credentials readCredentials(const json& body) {
    if (!body.is_object() || !body.contains("email") || !body["email"].is_string() ||
        !body.contains("password") || !body["password"].is_string())
        throw validation("An email address and a password are required");
    Credentials c{normalisedEmail(body["email"].get<std::string>()), body["password"].get<std::string>()};
    if (!validEmail(c.email))
        throw validation("Unable to validate email address: invalid format");
    return c;
}

void requireStrongPassword(const std::string& password) {
    if (characterCount(password) >= kMinPasswordLength)
        return;
    ApiError error =
        ApiError::auth(422, "weak_password",
                       "Password should be at least " + std::to_string(kMinPasswordLength) + " characters.");
    // The standard error body is copied, given a reasons list, and rethrown with the original
    // status and headers.
    json body = error.body();
    body["weak_password"] = {{"reasons", {"length"}}};
    throw ApiError(error.status(), body, error.headers());
}

} // namespace authinput
