#pragma once
#include "common/AccountLimits.h"
#include "core/ApiError.h"

#include <nlohmann/json.hpp>
#include <string>

// Reading what a client sends to the auth service. Bad input is the protocol's 400
// `validation_failed`, or 422 `weak_password` for a password under the policy.
namespace authinput {

// The app's forms apply the same length, from the same place.
constexpr int kMinPasswordLength = panelwise::kMinimumPasswordLength;

struct Credentials {
    std::string email;
    std::string password;
};

ApiError validation(const std::string& message);
std::string trim(const std::string& text);
// Addresses are compared trimmed and in lower case.
std::string normalisedEmail(const std::string& raw);
bool validEmail(const std::string& email);
// The email (normalised and well formed) and password of a sign-up.
Credentials readCredentials(const nlohmann::json& body);
void requireStrongPassword(const std::string& password);

} // namespace authinput
