#include "writer/ModelUsage.h"

#include <algorithm>
#include <cstdio>

namespace writer {

void ModelUsage::record(Outcome outcome, std::chrono::steady_clock::duration took, int retries,
                        bool timedOut) {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::lock_guard lock(_mutex);
    ++_calls;
    switch (outcome) {
    case Outcome::Used:
        ++_used;
        break;
    case Outcome::Failed:
        ++_failures;
        break;
    case Outcome::Busy:
        ++_busy;
        break;
    }
    _timeouts += timedOut ? 1 : 0;
    _retries += retries;
    _totalMs += ms;
    _maxMs = std::max(_maxMs, ms);
}

void ModelUsage::addTokens(std::int64_t input, std::int64_t output) {
    std::lock_guard lock(_mutex);
    _inputTokens += std::max<std::int64_t>(0, input);
    _outputTokens += std::max<std::int64_t>(0, output);
    _tokensReported = true;
}

nlohmann::json ModelUsage::toJson() const {
    std::lock_guard lock(_mutex);
    nlohmann::json out{{"calls", _calls},
                       {"used", _used},
                       {"failures", _failures},
                       {"timeouts", _timeouts},
                       {"busy", _busy},
                       // Every call that was not used was answered by the rule-based writer.
                       {"fallbacks", _failures + _busy},
                       {"retries", _retries},
                       {"total_ms", static_cast<std::int64_t>(_totalMs)},
                       {"max_ms", static_cast<std::int64_t>(_maxMs)},
                       {"input_tokens", nullptr},
                       {"output_tokens", nullptr}};
    if (_tokensReported) {
        out["input_tokens"] = _inputTokens;
        out["output_tokens"] = _outputTokens;
    }
    return out;
}

std::string ModelUsage::summary() const {
    const nlohmann::json j = toJson();
    char line[400];
    std::snprintf(
        line, sizeof line,
        "language model: %lld calls, %lld used, %lld failed (%lld timed out), %lld busy, %lld answered "
        "by rules, %lld retries; %.2f s in all, %.2f s at most",
        static_cast<long long>(j["calls"].get<std::int64_t>()),
        static_cast<long long>(j["used"].get<std::int64_t>()),
        static_cast<long long>(j["failures"].get<std::int64_t>()),
        static_cast<long long>(j["timeouts"].get<std::int64_t>()),
        static_cast<long long>(j["busy"].get<std::int64_t>()),
        static_cast<long long>(j["fallbacks"].get<std::int64_t>()),
        static_cast<long long>(j["retries"].get<std::int64_t>()),
        static_cast<double>(j["total_ms"].get<std::int64_t>()) / 1000.0,
        static_cast<double>(j["max_ms"].get<std::int64_t>()) / 1000.0);
    std::string out = line;
    if (!j["input_tokens"].is_null())
        out += "; " + std::to_string(j["input_tokens"].get<std::int64_t>()) + " tokens in, " +
               std::to_string(j["output_tokens"].get<std::int64_t>()) + " out";
    return out;
}

} // namespace writer
