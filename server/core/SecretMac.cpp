#include "core/SecretMac.h"

#include "core/Crypto.h"

std::string SecretMac::of(const std::string& purpose, const std::string& value) const {
    return crypto::hex(crypto::hmacSha256(_secret, purpose + "\n" + value));
}
