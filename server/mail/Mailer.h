#pragma once
#include <string>

// Sends the server's emails. The outbox is the one carrier of the server; tests put their own in
// its place to watch what is sent and when.
class Mailer {
  public:
    virtual ~Mailer() = default;
    // False when the message could not be handed over (the caller reports a delivery failure).
    // Writing a message is slow next to a database statement, so callers send only after their
    // transaction has ended.
    virtual bool send(const std::string& to, const std::string& subject, const std::string& body) = 0;
};
