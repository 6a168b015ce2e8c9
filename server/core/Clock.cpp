#include "core/Clock.h"

#include <cstdio>
#include <ctime>

std::chrono::system_clock::time_point Clock::now() const {
    return std::chrono::system_clock::now() + std::chrono::seconds(_offsetSeconds.load());
}

std::int64_t Clock::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
}

std::string Clock::nowIso() const {
    return iso(now());
}

std::string Clock::iso(std::chrono::system_clock::time_point at) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long long>(micros % 1000000));
    return text;
}

void Clock::advance(std::chrono::seconds by) {
    if (by.count() > 0)
        _offsetSeconds += by.count();
}
