// bank_load [requests-per-client] [clients]: latency of question_catalogue and list_questions on the
// real panelwise-server, over loopback, with concurrent clients each on its own keep-alive
// connection. Bounded by the request count; reports p50/p95/p99/max per procedure.
#include "LatencySample.h"
#include "support/ServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

const std::array<const char*, 4> pathways{"st3", "trust_grade", "locum_consultant", "substantive_consultant"};
const std::array<const char*, 3> specialties{"", "cardiology", "general_surgery"};

// The parameters of request `i`: every pathway, with and without a specialty filter.
json catalogueParams(int i) {
    const char* specialty = specialties[static_cast<std::size_t>(i) % specialties.size()];
    return {{"p_pathway", pathways[static_cast<std::size_t>(i) % pathways.size()]},
            {"p_specialty", *specialty ? json(specialty) : json()}};
}

json listParams(int i) {
    json params = catalogueParams(i);
    params["p_category"] = 1 + i % 5;
    params["p_subcategory"] = nullptr;
    params["p_format"] = i % 7 == 0 ? json("scenario") : json();
    return params;
}

httplib::Headers headers(const std::string& token) {
    return {{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + token}};
}

std::string signUp(const std::string& baseUrl) {
    httplib::Client client(baseUrl);
    const json body{
        {"email", "bench@example.org"}, {"password", "correct-horse-1"}, {"data", json::object()}};
    const auto reply =
        client.Post("/auth/v1/signup", headers(PANELWISE_ANON_KEY), body.dump(), "application/json");
    if (!reply || reply->status != 200) {
        throw std::runtime_error("sign-up failed");
    }
    return json::parse(reply->body).at("access_token");
}

struct RunResult {
    LatencySample sample;
    int errors = 0;
    Clock::duration wall{};
};

RunResult run(const std::string& baseUrl, const std::string& token, const std::string& procedure,
              json (*params)(int), int clients, int requests) {
    std::vector<LatencySample> samples(static_cast<std::size_t>(clients));
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client(baseUrl);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const auto path = "/rest/v1/rpc/" + procedure;
            for (int i = 0; i < requests; ++i) {
                const std::string body = params(c * requests + i).dump();
                const auto before = Clock::now();
                const auto reply = client.Post(path, headers(token), body, "application/json");
                samples[static_cast<std::size_t>(c)].add(Clock::now() - before);
                if (!reply || reply->status != 200) {
                    ++errors;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    RunResult result;
    result.wall = Clock::now() - start;
    result.errors = errors;
    for (const LatencySample& sample : samples) {
        result.sample.merge(sample);
    }
    return result;
}

int argument(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int requests = argument(argc, argv, 1, 500);
    const int clients = argument(argc, argv, 2, 4);
    try {
        const ServerProcess server({"--confirm-email", "off"});
        const std::string token = signUp(server.baseUrl());
        run(server.baseUrl(), token, "question_catalogue", catalogueParams, 1, 20); // warm-up
        std::cout << "panelwise-server at " << server.baseUrl() << ", " << clients << " concurrent clients\n";
        int errors = 0;
        struct Procedure {
            const char* name;
            json (*params)(int);
        };
        for (const auto& [name, params] :
             {Procedure{"question_catalogue", catalogueParams}, Procedure{"list_questions", listParams}}) {
            const RunResult result = run(server.baseUrl(), token, name, params, clients, requests);
            result.sample.print(std::cout, name, clients, result.wall, result.errors);
            errors += result.errors;
        }
        return errors == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "bank_load: " << error.what() << "\n";
        return 1;
    }
}
