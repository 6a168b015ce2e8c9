#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace writer {

// What the language-model service was asked and what came of it, in counts and times only:
// never a prompt, a reply or anything of a candidate. Shared by every request thread.
class ModelUsage {
  public:
    enum class Outcome {
        Used,   // the reply passed every check and was used
        Failed, // transport, status, time-out or a reply that broke the checks
        Busy,   // too many calls already waiting on the service; not sent
    };

    // One writer call, with the attempts it made.
    void record(Outcome outcome, std::chrono::steady_clock::duration took, int retries, bool timedOut);
    void addTokens(std::int64_t input, std::int64_t output);

    nlohmann::json toJson() const;
    // One line for the shutdown log.
    std::string summary() const;

  private:
    mutable std::mutex _mutex;
    std::int64_t _calls = 0;
    std::int64_t _used = 0;
    std::int64_t _failures = 0;
    std::int64_t _timeouts = 0;
    std::int64_t _busy = 0;
    std::int64_t _retries = 0;
    double _totalMs = 0;
    double _maxMs = 0;
    std::int64_t _inputTokens = 0;
    std::int64_t _outputTokens = 0;
    bool _tokensReported = false;
};

} // namespace writer
