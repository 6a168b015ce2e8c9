#include "practice/FollowUpChooser.h"

#include "practice/TextWords.h"

#include <set>

namespace practice {

std::optional<std::size_t> chooseFollowUp(const std::vector<FollowUpOption>& options,
                                          const std::string& answer) {
    const std::vector<std::string> answerWords = canonicalWords(answer);
    const std::set<std::string> present(answerWords.begin(), answerWords.end());
    std::optional<std::size_t> best;
    double bestRank = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!options[i].trigger)
            continue;
        bool negated = false;
        std::vector<std::string> content;
        for (const std::string& word : rawWords(*options[i].trigger)) {
            if (word == "not" || word == "doesnt" || word == "without" || word == "never" ||
                word == "hasnt" || word == "no")
                negated = true;
            if (!isStopword(word) && word.size() > 2)
                content.push_back(canonical(word));
        }
        if (content.empty())
            continue;
        int found = 0;
        for (const std::string& word : content)
            found += present.count(word) > 0 ? 1 : 0;
        const double ratio = static_cast<double>(found) / static_cast<double>(content.size());
        double rank = 0;
        if (!negated && ratio >= 0.5)
            rank = 1.0 + ratio;
        else if (negated && found == 0)
            rank = 0.5;
        if (rank > bestRank) {
            bestRank = rank;
            best = i;
        }
    }
    return best;
}

} // namespace practice
