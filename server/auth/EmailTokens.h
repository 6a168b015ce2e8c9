#pragma once
#include <string>

class Clock;
class Database;
class SecretMac;

// The single-use tokens that auth emails carry: the confirmation link's token and the recovery
// code. A user has at most one live token of each kind; only its MAC is stored.
class EmailTokens {
  public:
    EmailTokens(Database& db, const Clock& clock, const SecretMac& mac);

    // Stores the token of a new confirmation link, replacing any earlier one.
    void storeLink(const std::string& userId, const std::string& token);
    std::string linkHash(const std::string& token) const;
    // Stores a new recovery code, replacing any earlier one (and its count of wrong tries).
    void storeCode(const std::string& userId, const std::string& code);
    // A six-digit code is guessable on its own, so its MAC is bound to the user.
    std::string codeHash(const std::string& userId, const std::string& code) const;

  private:
    void store(const std::string& userId, const std::string& kind, const std::string& hash);

    Database& _db;
    const Clock& _clock;
    const SecretMac& _mac;
};
