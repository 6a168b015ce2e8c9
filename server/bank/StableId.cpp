#include "bank/StableId.h"

#include <cstdint>
#include <cstdio>

namespace panelwise::bank {

namespace {

// FNV-1a: small, fixed and the same everywhere, unlike std::hash. Not for secrets.
std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

std::string stableId(std::string_view kind, std::string_view name) {
    const std::string key = std::string(kind) + ":" + std::string(name);
    const std::uint64_t high = fnv1a(key, 0xcbf29ce484222325ULL);
    const std::uint64_t low = fnv1a(key, 0x84222325cbf29ce4ULL);
    // Version 8 (custom) and the RFC 4122 variant bits, so UUID checks accept it.
    const auto timeHigh = static_cast<unsigned>((high & 0x0fff) | 0x8000);
    const auto clock = static_cast<unsigned>(((low >> 48) & 0x3fff) | 0x8000);
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffff), timeHigh, clock,
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

} // namespace panelwise::bank
