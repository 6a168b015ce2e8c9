#pragma once

#include "SeededBank.h"
#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>

// One real server per test suite, seeded from the content at start, and a signed-in candidate.
class BankServerTest : public SharedServerTest<BankServerTest> {
  public:
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    nlohmann::json call(const std::string& procedure, const nlohmann::json& params);
    nlohmann::json catalogue(const nlohmann::json& pathway, const nlohmann::json& specialty = nullptr);
    nlohmann::json list(const nlohmann::json& pathway, const nlohmann::json& category,
                        const nlohmann::json& specialty = nullptr,
                        const nlohmann::json& subcategory = nullptr, const nlohmann::json& format = nullptr);

    const SeededBank& seeded = SeededBank::instance();
    Api api{server()};
    TestUser candidate = api.signUp();
};
