#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class Clock;

// Counts events per key in a sliding window, in memory (limits reset when the server restarts,
// which is acceptable for a single-machine backend).
class Throttle {
  public:
    Throttle(const Clock& clock, int limit, std::chrono::seconds window);
    bool exceeded(const std::string& key);
    void record(const std::string& key);
    // Records and answers whether the limit was already reached before this event.
    bool take(const std::string& key);
    void clear(const std::string& key);

  private:
    std::deque<std::int64_t>& prune(const std::string& key);

    const Clock& _clock;
    int _limit;
    std::chrono::seconds _window;
    std::mutex _mutex;
    std::map<std::string, std::deque<std::int64_t>> _events;
};
