#include "LatencySample.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

void LatencySample::merge(const LatencySample& other) {
    _latencies.insert(_latencies.end(), other._latencies.begin(), other._latencies.end());
}

double LatencySample::percentileMs(double percent) const {
    if (_latencies.empty()) {
        return 0.0;
    }
    std::vector<std::chrono::nanoseconds> sorted = _latencies;
    std::sort(sorted.begin(), sorted.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    const std::size_t index = std::clamp<std::size_t>(rank, 1, sorted.size()) - 1;
    return std::chrono::duration<double, std::milli>(sorted[index]).count();
}

void LatencySample::print(std::ostream& out, const std::string& name, int clients,
                          std::chrono::nanoseconds wall, int errors) const {
    const double seconds = std::chrono::duration<double>(wall).count();
    out << std::left << std::setw(20) << name << std::right << " clients " << clients << "  requests "
        << std::setw(5) << size() << "  errors " << errors << std::fixed << std::setprecision(3) << "  p50 "
        << percentileMs(50) << " ms  p95 " << percentileMs(95) << " ms  p99 " << percentileMs(99)
        << " ms  max " << percentileMs(100) << " ms  " << std::setprecision(0)
        << (seconds > 0 ? static_cast<double>(size()) / seconds : 0.0) << " req/s\n";
}
