#pragma once
#include "mail/Mailer.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

class Clock;

// Every email the server sends lands in the outbox: one owner-only file per message, read by
// developers on the loopback inbox page.
class Outbox : public Mailer {
  public:
    Outbox(std::filesystem::path dir, const Clock& clock);
    bool send(const std::string& to, const std::string& subject, const std::string& body) override;
    // Newest first: [{"id","to","subject","body","sent_at"}].
    nlohmann::json messages() const;

  private:
    std::filesystem::path _dir;
    const Clock& _clock;
    mutable std::mutex _mutex;
};
