#pragma once
#include <string>
#include <string_view>

// Thin wrappers over libsodium: randomness, identifiers, encodings, MACs and password hashes.
namespace crypto {

void initialise();
std::string randomBytes(std::size_t count);
std::string newUuid();
bool isUuid(std::string_view text);
// A uniformly random string of `digits` decimal digits.
std::string randomDigits(int digits);
// URL-safe base64 without padding; decoding returns false on malformed input.
std::string base64Url(std::string_view bytes);
bool fromBase64Url(std::string_view text, std::string& bytes);
std::string hex(std::string_view bytes);
std::string hmacSha256(std::string_view key, std::string_view message);
bool equalConstantTime(std::string_view a, std::string_view b);
// Argon2id with a memory cost suited to a server that hashes on every sign-in.
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view hash, std::string_view password);

} // namespace crypto
