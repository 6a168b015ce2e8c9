#include "practice/TextWords.h"

#include "practice/PracticeData.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace practice {
namespace {

bool endsWith(const std::string& word, std::string_view suffix) {
    return word.size() >= suffix.size() &&
           word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const std::map<std::string, std::string>& synonymTable() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> out;
        for (const std::string& line : dataLines("synonyms.txt")) {
            std::istringstream in(line);
            std::string word;
            std::string head;
            while (in >> word) {
                const std::string s = stem(word);
                if (head.empty())
                    head = s;
                out.emplace(s, head);
            }
        }
        return out;
    }();
    return table;
}

const std::set<std::string>& stopwords() {
    static const std::set<std::string> words = [] {
        std::set<std::string> out;
        for (const std::string& line : dataLines("stopwords.txt"))
            out.insert(line);
        return out;
    }();
    return words;
}

} // namespace

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> dataLines(const std::string& fileName) {
    std::vector<std::string> out;
    std::istringstream in{std::string(dataFile(fileName))};
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!line.empty() && line.front() != '#')
            out.push_back(line);
    }
    return out;
}

std::vector<std::string> rawWords(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            current.push_back(static_cast<char>(std::tolower(c)));
        } else if (c == '\'' && !current.empty()) {
            continue; // "Parkinson's" and "I'm" become one word each
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::string stem(const std::string& word) {
    std::string w = word;
    if (w.size() <= 3 || std::isdigit(static_cast<unsigned char>(w.front())))
        return w;
    if (endsWith(w, "ies") && w.size() > 4) {
        w.replace(w.size() - 3, 3, "y");
    } else {
        // "escalation", "escalated" and "escalate" all become "escalat".
        static const std::pair<std::string_view, std::string_view> suffixes[] = {
            {"ations", "at"}, {"ation", "at"}, {"ings", ""}, {"ing", ""}, {"ments", ""}, {"ment", ""},
            {"edly", ""},     {"ed", ""},      {"es", ""},   {"ly", ""},  {"s", ""}};
        for (const auto& [suffix, replacement] : suffixes) {
            if (endsWith(w, suffix) && w.size() - suffix.size() >= 3 &&
                !(suffix == "s" && endsWith(w, "ss"))) {
                w.replace(w.size() - suffix.size(), suffix.size(), replacement);
                break;
            }
        }
    }
    if (w.size() > 4 && w.back() == 'e')
        w.pop_back();
    if (endsWith(w, "iz"))
        w.back() = 's';
    return w;
}

std::string canonical(const std::string& word) {
    const std::string s = stem(word);
    const auto& table = synonymTable();
    const auto it = table.find(s);
    return it == table.end() ? s : it->second;
}

std::vector<std::string> canonicalWords(std::string_view text) {
    std::vector<std::string> out = rawWords(text);
    for (std::string& word : out)
        word = canonical(word);
    return out;
}

bool isStopword(const std::string& rawWord) {
    return stopwords().count(rawWord) > 0;
}

long findPhrase(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
    if (phrase.empty() || phrase.size() > words.size())
        return -1;
    // Up to two words may stand between the phrase's words, so "explain the plan back" counts for
    // "explain back" and "a quiet side room" for "quiet room".
    constexpr std::size_t kGap = 2;
    for (std::size_t start = 0; start < words.size(); ++start) {
        if (words[start] != phrase.front())
            continue;
        std::size_t at = start;
        std::size_t matched = 1;
        while (matched < phrase.size()) {
            std::size_t next = at + 1;
            while (next < words.size() && next <= at + 1 + kGap && words[next] != phrase[matched])
                ++next;
            if (next >= words.size() || next > at + 1 + kGap)
                break;
            at = next;
            ++matched;
        }
        if (matched == phrase.size())
            return static_cast<long>(start);
    }
    return -1;
}

} // namespace practice
