// bank_load [requests-per-client] [clients]: latency of question_catalogue and list_questions on the
// real panelwise-server, over loopback, with concurrent clients each on its own keep-alive
// connection. Bounded by the request count; reports p50/p95/p99/max per procedure.
//
// Beside each, in the same run, its floors: the same reply from the smallest handler of the same
// HTTP library (FloorServer) with the same clients, which is the loopback round trip, and one
// SQLite point read on the server's own database file.
#include "FloorServer.h"
#include "LatencySample.h"
#include "support/ServerProcess.h"

#include <sqlite3.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdlib>
#include <iomanip>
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

// Reads one question by its key, again and again, through a statement prepared once: the least a
// request that reads the bank could cost the database.
LatencySample pointReads(const std::filesystem::path& database, int reads) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.string());
    std::vector<std::string> ids;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM interview_questions", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT code, status FROM interview_questions WHERE id = ?", -1, &stmt, nullptr);
    LatencySample sample;
    for (int i = 0; i < reads && !ids.empty(); ++i) {
        const std::string& id = ids[static_cast<std::size_t>(i) % ids.size()];
        const auto before = Clock::now();
        sqlite3_bind_text(stmt, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_ROW)
            throw std::runtime_error("a point read found nothing");
        sqlite3_reset(stmt);
        sample.add(Clock::now() - before);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return sample;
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
            // The floor answers a reply of the same size, without looking at the request.
            httplib::Client probe(server.baseUrl());
            const auto sample = probe.Post(std::string("/rest/v1/rpc/") + name, headers(token),
                                           params(0).dump(), "application/json");
            if (!sample || sample->status != 200)
                throw std::runtime_error(std::string(name) + " failed");
            const FloorServer floor(std::string("/rest/v1/rpc/") + name, sample->body);
            const RunResult bare = run(floor.baseUrl(), token, name, params, clients, requests);
            bare.sample.print(std::cout, "  floor (httplib)", clients, bare.wall, bare.errors);
            std::cout << "  p95 " << std::fixed << std::setprecision(2)
                      << result.sample.percentileMs(95) / bare.sample.percentileMs(95)
                      << "x the floor's, goal 1 ms; " << sample->body.size() << "-byte reply\n";
        }
        const LatencySample reads = pointReads(server.dataDir() / "panelwise.db", 20000);
        std::cout << "SQLite point read (one connection, prepared once): p50 " << std::setprecision(1)
                  << reads.percentileMs(50) * 1000 << " us  p95 " << reads.percentileMs(95) * 1000 << " us\n";
        return errors == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "bank_load: " << error.what() << "\n";
        return 1;
    }
}
