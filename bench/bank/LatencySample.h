#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

// Request latencies of one run and their percentiles.
class LatencySample {
  public:
    void add(std::chrono::nanoseconds latency) { _latencies.push_back(latency); }
    void merge(const LatencySample& other);
    std::size_t size() const { return _latencies.size(); }

    // The latency below which `percent` of the requests fell (nearest rank), in milliseconds.
    double percentileMs(double percent) const;
    void print(std::ostream& out, const std::string& name, int clients, std::chrono::nanoseconds wall,
               int errors) const;

  private:
    std::vector<std::chrono::nanoseconds> _latencies;
};
