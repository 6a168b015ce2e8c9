#pragma once

#include "SeededBank.h"
#include "support/Api.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <memory>

// One real server per test suite, seeded from the content at start, and a signed-in candidate.
class BankServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static std::string database();

    nlohmann::json call(const std::string& procedure, const nlohmann::json& params);
    nlohmann::json catalogue(const nlohmann::json& pathway, const nlohmann::json& specialty = nullptr);
    nlohmann::json list(const nlohmann::json& pathway, const nlohmann::json& category,
                        const nlohmann::json& specialty = nullptr,
                        const nlohmann::json& subcategory = nullptr, const nlohmann::json& format = nullptr);

    const SeededBank& seeded = SeededBank::instance();
    Api api{*server};
    TestUser candidate = api.signUp();

    static std::unique_ptr<ServerProcess> server;
};
