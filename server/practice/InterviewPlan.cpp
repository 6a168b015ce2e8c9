#include "practice/InterviewPlan.h"

#include "practice/TextWords.h"

#include <map>
#include <set>
#include <sstream>

namespace practice {
namespace {

const std::map<std::string, std::set<std::string>>& plan() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> out;
        for (const std::string& line : dataLines("interview_plan.txt")) {
            const auto bar = line.find('|');
            if (bar == std::string::npos)
                continue;
            std::istringstream words(line.substr(bar + 1));
            std::string word;
            auto& set = out[trim(line.substr(0, bar))];
            while (std::getline(words, word, ';'))
                set.insert(trim(word));
        }
        return out;
    }();
    return table;
}

bool matches(const std::string& entry, const std::string& categoryCode) {
    const auto it = plan().find(entry);
    if (it == plan().end())
        return false;
    std::istringstream words(categoryCode);
    std::string word;
    while (std::getline(words, word, '_'))
        if (it->second.count(word))
            return true;
    return false;
}

} // namespace

int categoryPlace(const std::string& categoryCode) {
    if (matches("opening", categoryCode))
        return 0;
    return matches("closing", categoryCode) ? 2 : 1;
}

bool personaSuits(const std::string& persona, const std::string& categoryCode) {
    return matches(persona, categoryCode);
}

} // namespace practice
