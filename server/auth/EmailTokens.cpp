#include "auth/EmailTokens.h"

#include "core/Clock.h"
#include "core/SecretMac.h"
#include "db/Database.h"

EmailTokens::EmailTokens(Database& db, const Clock& clock, const SecretMac& mac)
    : _db(db), _clock(clock), _mac(mac) {}

void EmailTokens::storeLink(const std::string& userId, const std::string& token) {
    store(userId, "signup", linkHash(token));
}

std::string EmailTokens::linkHash(const std::string& token) const {
    return _mac.of("signup", token);
}

void EmailTokens::storeCode(const std::string& userId, const std::string& code) {
    store(userId, "recovery", codeHash(userId, code));
}

std::string EmailTokens::codeHash(const std::string& userId, const std::string& code) const {
    return _mac.of("recovery", userId + ":" + code);
}

void EmailTokens::store(const std::string& userId, const std::string& kind, const std::string& hash) {
    _db.execute("INSERT OR REPLACE INTO email_tokens (user_id, kind, token_hash, created_at, failures) "
                "VALUES (?, ?, ?, ?, 0)",
                {userId, kind, hash, _clock.nowSeconds()});
}
