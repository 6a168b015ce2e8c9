#pragma once
#include <nlohmann/json.hpp>
#include <filesystem>
#include <mutex>
#include <string>

class Clock;

// Every email the server sends lands in the outbox: one owner-only file per message, read by
// developers on the loopback inbox page.
class Mailer {
public:
    Mailer(std::filesystem::path outbox, Clock& clock);
    // False when the message could not be written (the caller reports a delivery failure).
    bool send(const std::string& to, const std::string& subject, const std::string& body);
    // Newest first: [{"id","to","subject","body","sent_at"}].
    nlohmann::json messages() const;

private:
    std::filesystem::path _outbox;
    Clock& _clock;
    mutable std::mutex _mutex;
};
