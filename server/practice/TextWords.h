#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Words of an answer as the practice engine compares them: lower case, apostrophes dropped,
// reduced to a crude stem so that "apologised", "apologising" and "apologise" meet, and mapped
// through the synonym list so that a candidate's "sorry" counts for the bank's "apologise".
namespace practice {

std::vector<std::string> rawWords(std::string_view text);
std::string stem(const std::string& word);
// Stem, then the synonym group's first word.
std::string canonical(const std::string& word);
std::vector<std::string> canonicalWords(std::string_view text);
bool isStopword(const std::string& rawWord);

// Whether `phrase` (already canonical words) occurs in `words`, in order, with at most two other
// words between each of its words; returns the index of its first occurrence or -1.
long findPhrase(const std::vector<std::string>& words, const std::vector<std::string>& phrase);

// Lines of a data file with comments and blank lines dropped, trimmed.
std::vector<std::string> dataLines(const std::string& fileName);
std::string trim(std::string_view text);

} // namespace practice
