// The practice engine's costs, printed, never asserted:
//  1. the rule-based assessor on a 400-word answer, in-process (p50/p95 per answer), called
//     directly and through the writer seam that practice-turn uses;
//  2. practice-turn over HTTP with 4 candidates each sitting a full mock at once (p50/p95 per turn);
//  3. one full mock from start to report, alone.
#include "bank/BankReader.h"
#include "practice/RuleBasedAssessor.h"
#include "support/Api.h"
#include "support/ServerProcess.h"
#include "writer/RuleBasedWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <thread>

using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

double ms(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void printPercentiles(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    auto at = [&](double p) {
        return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
    };
    std::printf("%-44s n=%-5zu p50 %8.3f ms   p95 %8.3f ms   max %8.3f ms\n", what, samples.size(), at(0.5),
                at(0.95), samples.back());
}

// A 400-word answer built from a real candidate's kind of sentences.
std::string fourHundredWords() {
    const std::string sentence =
        "When I was the registrar on call I arranged a quiet room, asked what she understood, gave a warning "
        "shot and explained the biopsy and the MDT in plain language, then checked understanding. ";
    std::string out;
    int words = 0;
    while (words < 400) {
        out += sentence;
        words += 32;
    }
    return out;
}

void assessorFigures() {
    std::vector<panelwise::bank::Problem> problems;
    const auto bank = panelwise::bank::BankReader(problems).readDirectory(PANELWISE_CONTENT_DIR);
    practice::QuestionForAssessment question;
    for (const auto& category : bank.categories)
        for (const auto& q : category.questions)
            if (q.code == "ST3-COM-01") {
                question = {q.text, q.format, {}, std::nullopt};
                for (const auto& e : q.expectedElements)
                    question.elements.push_back({e.text, e.keywords});
                if (q.memoryAid)
                    question.memoryAid = practice::MemoryAidSource{q.memoryAid->word, q.memoryAid->basis,
                                                                   q.memoryAid->letters};
            }
    const std::string answer = fourHundredWords();
    const practice::RuleBasedAssessor assessor;
    // What practice-turn calls: the writer seam, here with the rule-based writer behind it.
    const writer::Writer& seam = writer::ruleBasedWriter();
    assessor.assess(question, answer); // word lists load once
    std::vector<double> samples;
    std::vector<double> throughSeam;
    // Alternated, so that both see the same load of the machine.
    for (int i = 0; i < 2000; ++i) {
        const auto start = SteadyClock::now();
        const auto a = assessor.assess(question, answer);
        samples.push_back(ms(SteadyClock::now() - start));
        const auto seamStart = SteadyClock::now();
        const auto b = seam.assess(question, answer);
        throughSeam.push_back(ms(SteadyClock::now() - seamStart));
        if (a.method.empty() || b.score != a.score)
            std::abort();
    }
    printPercentiles("assessor, 400-word answer", samples);
    printPercentiles("the same through the writer seam", throughSeam);
}

struct Candidate {
    TestUser user;
};

// Starts a mock and answers every turn until it completes; returns each turn's time.
std::vector<double> sitMock(const ServerProcess& server, const TestUser& user,
                            const std::string& installation) {
    httplib::Client client(server.baseUrl());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers headers{{"apikey", PANELWISE_ANON_KEY},
                                   {"Authorization", "Bearer " + user.accessToken}};
    const auto started = client.Post(
        "/rest/v1/rpc/start_mock", headers,
        json{{"p_installation_id", installation}, {"p_mode", "mock"}, {"p_pathway_code", "st3"}}.dump(),
        "application/json");
    if (!started || started->status != 200)
        throw std::runtime_error("start_mock failed");
    json current = json::parse(started->body);
    const std::string answer = fourHundredWords();
    std::vector<double> samples;
    for (int turn = 0; turn < 40; ++turn) {
        const std::string id = current["interview_question_id"];
        const auto start = SteadyClock::now();
        const auto reply = client.Post(
            "/functions/v1/practice-turn", headers,
            json{{"interview_question_id", id}, {"answer_text", answer}, {"client_ref", "bench-" + id}}
                .dump(),
            "application/json");
        samples.push_back(ms(SteadyClock::now() - start));
        if (!reply || reply->status != 200)
            throw std::runtime_error("practice-turn failed: " +
                                     (reply ? reply->body : std::string("no reply")));
        current = json::parse(reply->body);
        if (current["stage"] == "complete") {
            const auto report =
                client.Post("/rest/v1/rpc/interview_report", headers,
                            json{{"p_session", current["session_id"]}}.dump(), "application/json");
            if (!report || report->status != 200)
                throw std::runtime_error("interview_report failed");
            return samples;
        }
    }
    throw std::runtime_error("the mock never completed");
}

TestUser readyCandidate(Api& api) {
    TestUser user = api.signUp();
    api.passSecondStep(user);
    api.rpc("record_answer_feedback_consent",
            {{"p_granted", true}, {"p_version", "answer-feedback-2026-12-02"}, {"p_platform", "web"}},
            user.accessToken);
    return user;
}

void serverFigures() {
    ServerProcess server(std::vector<std::string>{"--confirm-email", "off"});
    Api api(server);
    constexpr int kCandidates = 4;
    std::vector<TestUser> users;
    for (int i = 0; i < kCandidates + 1; ++i)
        users.push_back(readyCandidate(api));

    std::vector<double> all;
    std::mutex guard;
    std::vector<std::thread> threads;
    const auto start = SteadyClock::now();
    for (int i = 0; i < kCandidates; ++i)
        threads.emplace_back([&, i] {
            const auto samples = sitMock(server, users[static_cast<std::size_t>(i)],
                                         "00000000-0000-4000-8000-00000000000" + std::to_string(i + 1));
            std::lock_guard lock(guard);
            all.insert(all.end(), samples.begin(), samples.end());
        });
    for (auto& t : threads)
        t.join();
    const double together = ms(SteadyClock::now() - start);
    printPercentiles("practice-turn, 4 candidates sitting mocks", all);
    std::printf("%-44s %8.1f ms\n", "4 full mocks at once, wall time", together);

    const auto alone = SteadyClock::now();
    sitMock(server, users.back(), "00000000-0000-4000-8000-000000000009");
    std::printf("%-44s %8.1f ms\n", "one full mock, start to report", ms(SteadyClock::now() - alone));
}

} // namespace

int main() {
    assessorFigures();
    serverFigures();
    return 0;
}
