#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Typed reads of procedure parameters; a value of the wrong type is the caller's error (400).
namespace params {
bool requireBool(const nlohmann::json& params, const char* name);
std::string requireText(const nlohmann::json& params, const char* name);
std::optional<std::string> optionalText(const nlohmann::json& params, const char* name);
} // namespace params
