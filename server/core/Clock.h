#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// Wall-clock time for every rule of the server. Tests move it forward (never back) through the
// loopback test endpoint, so expiry, cooldowns and lockouts are tested without waiting.
class Clock {
  public:
    std::chrono::system_clock::time_point now() const;
    std::int64_t nowSeconds() const;
    // ISO-8601 UTC with microseconds, as the hosted platform writes timestamps.
    std::string nowIso() const;
    static std::string iso(std::chrono::system_clock::time_point at);
    void advance(std::chrono::seconds by);

  private:
    std::atomic<std::int64_t> _offsetSeconds{0};
};
