#include "support/ServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {
const std::string kEmail = "bench@example.org";
const std::string kPassword = "bench-password-1";

struct Fixture {
    ServerProcess server{std::vector<std::string>{"--confirm-email", "off"}};
    std::string token;

    Fixture() {
        httplib::Client client(server.baseUrl());
        const auto reply =
            client.Post("/auth/v1/signup", {{"apikey", PANELWISE_ANON_KEY}},
                        json{{"email", kEmail}, {"password", kPassword}}.dump(), "application/json");
        if (!reply || reply->status != 200)
            throw std::runtime_error("sign-up failed");
        token = json::parse(reply->body)["access_token"];
        for (int i = 0; i < 20; ++i)
            client.Post("/rest/v1/candidate_usps",
                        {{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + token}},
                        json{{"statement", "Strength " + std::to_string(i)},
                             {"domain", "clinical"},
                             {"source", "cv"},
                             {"status", "accepted"}}
                            .dump(),
                        "application/json");
    }
};

// Each client thread keeps its own connection. A POST goes out as a header write and a body
// write: without TCP_NODELAY the body waits for the server's delayed acknowledgement, and every
// figure would measure that wait.
void keepAliveWithoutDelay(httplib::Client& client) {
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
}

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// One request per iteration from each client thread, each with its own kept-alive connection.
void signIn(benchmark::State& state) {
    Fixture& f = fixture();
    httplib::Client client(f.server.baseUrl());
    keepAliveWithoutDelay(client);
    const std::string body = json{{"email", kEmail}, {"password", kPassword}}.dump();
    for (auto _ : state) {
        const auto reply = client.Post("/auth/v1/token?grant_type=password", {{"apikey", PANELWISE_ANON_KEY}},
                                       body, "application/json");
        if (!reply || reply->status != 200)
            state.SkipWithError("sign-in failed");
    }
    state.SetItemsProcessed(state.iterations());
}

const char* const kReadPath = "/rest/v1/candidate_usps?select=id,domain,statement,status,priority"
                              "&status=neq.rejected&order=created_at.asc";

void tableRead(benchmark::State& state) {
    Fixture& f = fixture();
    httplib::Client client(f.server.baseUrl());
    keepAliveWithoutDelay(client);
    const httplib::Headers headers{{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + f.token}};
    for (auto _ : state) {
        const auto reply = client.Get(kReadPath, headers);
        if (!reply || reply->status != 200)
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// Each iteration commits one new row: what a candidate's saved answer costs, fsync included.
void tableWrite(benchmark::State& state) {
    Fixture& f = fixture();
    httplib::Client client(f.server.baseUrl());
    keepAliveWithoutDelay(client);
    const httplib::Headers headers{{"apikey", PANELWISE_ANON_KEY}, {"Authorization", "Bearer " + f.token}};
    const std::string body = json{
        {"statement", "Benchmark strength"},
        {"domain", "clinical"},
        {"source", "cv"},
        {"status", "rejected"}}.dump();
    for (auto _ : state) {
        const auto reply = client.Post("/rest/v1/candidate_usps", headers, body, "application/json");
        if (!reply || reply->status != 201)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(signIn)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);
BENCHMARK(tableRead)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);
BENCHMARK(tableWrite)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
