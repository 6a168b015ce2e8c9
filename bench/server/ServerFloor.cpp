// panelwise_server_floor [seconds-per-run]: requests per second of a small data API read on the
// real panelwise-server, beside the same reply from the smallest handler the HTTP library allows
// (FloorServer), measured in the same run with the same clients. Prints both rates and their
// ratio for one client and for four; each figure is the better of two alternating runs.
#include "FloorServer.h"
#include "LatencySample.h"
#include "support/ServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kTable = "/rest/v1/candidate_usps";
const std::string kQuery = "?select=id,domain,statement,status,priority&status=neq.rejected"
                           "&order=created_at.asc&limit=5";

struct Rate {
    double perSecond = 0;
    LatencySample latencies;
    int errors = 0;
};

// `clients` threads, each on its own kept-alive connection without Nagle's delay, send the same
// GET for `seconds`.
Rate measure(const std::string& baseUrl, const httplib::Headers& headers, int clients, double seconds) {
    std::vector<LatencySample> samples(static_cast<std::size_t>(clients));
    std::atomic<int> errors{0};
    std::atomic<long> done{0};
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client(baseUrl);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const std::string path = kTable + kQuery;
            long count = 0;
            for (auto before = Clock::now(); before < end; ++count) {
                const auto reply = client.Get(path, headers);
                const auto after = Clock::now();
                samples[static_cast<std::size_t>(c)].add(after - before);
                if (!reply || reply->status != 200)
                    ++errors;
                before = after;
            }
            done += count;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Rate rate;
    rate.perSecond = static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
    rate.errors = errors;
    for (const LatencySample& sample : samples)
        rate.latencies.merge(sample);
    return rate;
}

std::string signUpWithUsps(const std::string& baseUrl) {
    httplib::Client client(baseUrl);
    const auto reply = client.Post(
        "/auth/v1/signup", {{"apikey", PANELWISE_ANON_KEY}},
        json{{"email", "floor@example.org"}, {"password", "floor-password-1"}}.dump(), "application/json");
    if (!reply || reply->status != 200)
        throw std::runtime_error("sign-up failed");
    const std::string token = json::parse(reply->body).at("access_token");
    for (int i = 0; i < 20; ++i) {
        const auto made =
            client.Post(kTable, {{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + token}},
                        json{{"statement", "Led the department's sepsis audit, cycle " + std::to_string(i)},
                             {"domain", "clinical"},
                             {"source", "cv"},
                             {"status", "accepted"}}
                            .dump(),
                        "application/json");
        if (!made || made->status != 201)
            throw std::runtime_error("seeding failed");
    }
    return token;
}

void printRate(const char* name, const Rate& rate) {
    std::cout << "  " << std::left << std::setw(18) << name << std::right << std::setw(7) << std::fixed
              << std::setprecision(0) << rate.perSecond << " req/s  p50 " << std::setprecision(3)
              << rate.latencies.percentileMs(50) << " ms  p95 " << rate.latencies.percentileMs(95) << " ms"
              << (rate.errors ? "  errors " + std::to_string(rate.errors) : std::string()) << "\n";
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 3.0;
    try {
        const ServerProcess server({"--confirm-email", "off"});
        const std::string token = signUpWithUsps(server.baseUrl());
        const httplib::Headers headers{{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + token}};
        // The floor answers the very bytes the real server answers.
        httplib::Client probe(server.baseUrl());
        const auto sample = probe.Get(kTable + kQuery, headers);
        if (!sample || sample->status != 200)
            throw std::runtime_error("the read failed");
        const FloorServer floor(kTable, sample->body);

        std::cout << "GET " << kTable << kQuery << " (" << sample->body.size() << "-byte reply), " << seconds
                  << " s per run, better of 2\n";
        int errors = 0;
        for (const int clients : {1, 4}) {
            Rate best[2];
            for (int round = 0; round < 2; ++round) {
                for (int which = 0; which < 2; ++which) {
                    Rate rate =
                        measure(which == 0 ? floor.baseUrl() : server.baseUrl(), headers, clients, seconds);
                    errors += rate.errors;
                    if (rate.perSecond > best[which].perSecond)
                        best[which] = std::move(rate);
                }
            }
            std::cout << "clients " << clients << "\n";
            printRate("floor (httplib)", best[0]);
            printRate("panelwise-server", best[1]);
            std::cout << "  ratio " << std::setprecision(2) << best[1].perSecond / best[0].perSecond
                      << " of the floor\n";
        }
        return errors == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "panelwise_server_floor: " << error.what() << "\n";
        return 1;
    }
}
