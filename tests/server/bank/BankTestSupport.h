#pragma once

#include "bank/Bank.h"
#include "bank/Problem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace panelwise::bank::test {

inline std::filesystem::path contentDir() {
    return PANELWISE_CONTENT_DIR;
}
inline std::filesystem::path fixturesDir() {
    return PANELWISE_BANK_FIXTURES;
}

// Every problem on its own line, so that a failing expectation shows what was found.
std::string describe(const std::vector<Problem>& problems);

// Reads and validates a content folder: the reader's problems followed by the validator's.
std::vector<Problem> readAndValidate(const std::filesystem::path& dir, Bank& bank);

} // namespace panelwise::bank::test
