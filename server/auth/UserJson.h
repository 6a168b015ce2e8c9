#pragma once
#include <nlohmann/json.hpp>
#include <string>

class Database;

// The user object of the auth protocol, read from the users table.
namespace userjson {
// Throws std::out_of_range when there is no such user.
nlohmann::json load(Database& db, const std::string& userId);
// The reply to a sign-up for an address that is already confirmed: looks real, reveals nothing.
nlohmann::json decoy(const std::string& email, const std::string& now);
} // namespace userjson
