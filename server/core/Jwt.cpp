#include "core/Jwt.h"

#include "core/Crypto.h"

using nlohmann::json;

Jwt::Jwt(std::string secret) : _secret(std::move(secret)) {}

std::string Jwt::sign(const json& claims) const {
    const std::string head = crypto::base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const std::string body = crypto::base64Url(claims.dump());
    const std::string input = head + "." + body;
    return input + "." + crypto::base64Url(crypto::hmacSha256(_secret, input));
}

std::optional<json> Jwt::verify(const std::string& token) const {
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos)
        return std::nullopt;
    std::string headBytes, bodyBytes, mac;
    if (!crypto::fromBase64Url(std::string_view(token).substr(0, first), headBytes) ||
        !crypto::fromBase64Url(std::string_view(token).substr(first + 1, second - first - 1), bodyBytes) ||
        !crypto::fromBase64Url(std::string_view(token).substr(second + 1), mac))
        return std::nullopt;
    const json head = json::parse(headBytes, nullptr, false);
    if (!head.is_object() || head.value("alg", "") != "HS256")
        return std::nullopt;
    if (!crypto::equalConstantTime(mac, crypto::hmacSha256(_secret, token.substr(0, second))))
        return std::nullopt;
    json claims = json::parse(bodyBytes, nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    return claims;
}
