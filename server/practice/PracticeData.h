#pragma once
#include <string>
#include <string_view>

namespace practice {
// The text of one of the word lists in practice/data, built into the program.
std::string_view dataFile(const std::string& name);
} // namespace practice
