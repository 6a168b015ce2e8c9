#pragma once
#include <string>

// A MAC with the server's secret, so that tokens and codes are stored as this and never as they
// are: a copy of the database does not hand out sessions or codes.
class SecretMac {
  public:
    explicit SecretMac(std::string secret) : _secret(std::move(secret)) {}
    // `purpose` keeps the MACs of different kinds of token apart.
    std::string of(const std::string& purpose, const std::string& value) const;

  private:
    std::string _secret;
};
