#include "core/Throttle.h"

#include "core/Clock.h"

Throttle::Throttle(const Clock& clock, int limit, std::chrono::seconds window)
    : _clock(clock), _limit(limit), _window(window) {}

std::deque<std::int64_t>& Throttle::prune(const std::string& key) {
    auto& events = _events[key];
    const std::int64_t oldest = _clock.nowSeconds() - _window.count();
    while (!events.empty() && events.front() <= oldest)
        events.pop_front();
    return events;
}

bool Throttle::exceeded(const std::string& key) {
    std::lock_guard guard(_mutex);
    return static_cast<int>(prune(key).size()) >= _limit;
}

void Throttle::record(const std::string& key) {
    std::lock_guard guard(_mutex);
    prune(key).push_back(_clock.nowSeconds());
}

bool Throttle::take(const std::string& key) {
    std::lock_guard guard(_mutex);
    auto& events = prune(key);
    if (static_cast<int>(events.size()) >= _limit)
        return false;
    events.push_back(_clock.nowSeconds());
    return true;
}

void Throttle::clear(const std::string& key) {
    std::lock_guard guard(_mutex);
    _events.erase(key);
}
