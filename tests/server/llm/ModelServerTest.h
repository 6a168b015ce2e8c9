#pragma once
#include "FakeModelService.h"
#include "ModelServer.h"
#include "support/Api.h"
#include "support/DatabaseRead.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A suite whose tests share one fake language-model service and one real panelwise-server
// pointed at it. `Suite` declares `static FakeModelService::Api modelApi()`, `static
// std::vector<std::string> serverArgs(const std::string& fakeUrl)` and may declare
// `serverEnv()`. Each test scripts the fake afresh; after each test every request the fake
// recorded is checked for the identity of the candidates the test made (see `identify`).
template <typename Suite> class ModelServerTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        try {
            _fake = std::make_unique<FakeModelService>(Suite::modelApi());
            _server = std::make_unique<ModelServer>(Suite::serverArgs(_fake->url()), Suite::serverEnv());
        } catch (const std::exception& error) {
            _server.reset();
            _startError = error.what();
        }
    }
    static void TearDownTestSuite() {
        _server.reset();
        _fake.reset();
    }
    static std::vector<std::pair<std::string, std::string>> serverEnv() { return {}; }

  protected:
    static ModelServer& server() {
        if (!_server)
            throw std::runtime_error("the suite's panelwise-server did not start: " + _startError);
        return *_server;
    }
    static FakeModelService& fake() {
        server();
        return *_fake;
    }

    void TearDown() override {
        if (!_fake)
            return;
        const auto requests = _fake->requests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            std::string all = requests[i].path + "\n" + requests[i].body;
            for (const auto& [name, value] : requests[i].headers)
                all += "\n" + name + ": " + value;
            for (const std::string& secret : _identity)
                EXPECT_EQ(all.find(secret), std::string::npos)
                    << "request " << i << " carries \"" << secret << "\" of the candidate";
        }
    }

    // Strings of the candidate that must never reach the model service.
    void identify(const std::string& secret) { _identity.push_back(secret); }

    // Signed in, past the emailed code, agreed to answer feedback; identity noted.
    TestUser candidate() {
        TestUser user = api.signUp();
        api.passSecondStep(user);
        const Reply consent =
            api.rpc("record_answer_feedback_consent",
                    {{"p_granted", true}, {"p_version", "answer-feedback-2026-12-02"}, {"p_platform", "web"}},
                    user.accessToken);
        EXPECT_EQ(consent.status, 200) << consent.raw;
        identify(user.email);
        identify(user.email.substr(0, user.email.find('@')));
        identify(user.id);
        identify(user.accessToken);
        return user;
    }

    // The language model's usage as /_dev/stats reports it.
    nlohmann::json stats() {
        const Reply r = api.get("/_dev/stats");
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body.value("language_model", nlohmann::json());
    }

    Api api{server().baseUrl()};

  private:
    std::vector<std::string> _identity;
    static inline std::unique_ptr<FakeModelService> _fake;
    static inline std::unique_ptr<ModelServer> _server;
    static inline std::string _startError;
};

// What practice needs of the bank and the database.
std::string questionIdOf(const std::string& code);

// A short answer to ST3-COM-03 (a communication barrier) that prompts none of its follow-ups by
// the rules.
inline const char* kQuietAnswer =
    "I looked after a distressed man on the ward. I moved him to a quiet space, sat down with him and spoke "
    "slowly, and asked him to explain back the plan. He settled and accepted treatment.";
inline const char* kQuestionCode = "ST3-COM-03";

// A model's assessment of kQuietAnswer, of the shape the server asks for.
nlohmann::json goodAssessment();
