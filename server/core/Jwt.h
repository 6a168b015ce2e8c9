#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// HS256 tokens signed with the server's secret.
class Jwt {
  public:
    explicit Jwt(std::string secret);
    std::string sign(const nlohmann::json& claims) const;
    // The claims when the signature holds; expiry is the caller's to judge.
    std::optional<nlohmann::json> verify(const std::string& token) const;

  private:
    std::string _secret;
};
