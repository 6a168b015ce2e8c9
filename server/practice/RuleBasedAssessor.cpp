#include "practice/RuleBasedAssessor.h"

#include "practice/TextWords.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

using nlohmann::json;

namespace practice {
namespace {

struct Target {
    int low;
    int high;
    std::vector<std::string> signals; // kinds of specificity.txt the format asks for
};

const Target& targetFor(const std::string& format) {
    static const std::map<std::string, Target> targets{
        {"knowledge", {150, 350, {"evidence", "example"}}},
        {"experience", {200, 400, {"example", "outcome", "reflection", "number"}}},
        {"scenario", {180, 450, {"action", "evidence"}}},
        {"reflective", {200, 400, {"example", "reflection", "outcome"}}},
    };
    const auto it = targets.find(format);
    return it == targets.end() ? targets.at("knowledge") : it->second;
}

using PhraseTable = std::map<std::string, std::vector<std::vector<std::string>>>;

// "kind | phrase; phrase" lines, each phrase as canonical words.
PhraseTable readPhraseTable(const std::string& file) {
    PhraseTable table;
    for (const std::string& line : dataLines(file)) {
        const auto bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        const std::string kind = trim(line.substr(0, bar));
        std::istringstream rest(line.substr(bar + 1));
        std::string phrase;
        while (std::getline(rest, phrase, ';')) {
            auto words = canonicalWords(phrase);
            if (!words.empty())
                table[kind].push_back(std::move(words));
        }
    }
    return table;
}

const PhraseTable& cueSignals() {
    static const PhraseTable table = readPhraseTable("framework_cues.txt");
    return table;
}

const PhraseTable& specificitySignals() {
    static const PhraseTable table = readPhraseTable("specificity.txt");
    return table;
}

// The first position of any of the phrases, or -1.
long firstOf(const std::vector<std::string>& words, const std::vector<std::vector<std::string>>& phrases) {
    long best = -1;
    for (const auto& phrase : phrases) {
        const long at = findPhrase(words, phrase);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

std::string lowerFirstWord(const std::string& cue) {
    const auto words = rawWords(cue);
    return words.empty() ? std::string() : words.front();
}

std::string joined(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : sep) + item;
    return out;
}

int sentenceCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') &&
            (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1]))))
            ++count;
    return count;
}

const char* signalAdvice(const std::string& kind) {
    static const std::map<std::string, const char*> advice{
        {"example", "a real example from your own work"},
        {"outcome", "what happened as a result"},
        {"reflection", "what you learned and would do differently"},
        {"number", "numbers that show scale or effect"},
        {"evidence", "the guidance or evidence you rely on (NICE, GMC, your trust's policy)"},
        {"action", "the actions you would take, in order"},
    };
    const auto it = advice.find(kind);
    return it == advice.end() ? "more detail" : it->second;
}

} // namespace

QuestionForAssessment QuestionForAssessment::fromStored(const std::string& text, const std::string& format,
                                                        const std::string& elementsJson,
                                                        const std::optional<std::string>& memoryAidJson) {
    QuestionForAssessment q{text, format, {}, std::nullopt};
    const json elements = json::parse(elementsJson, nullptr, false);
    if (elements.is_array())
        for (const json& e : elements) {
            ExpectedElement element{e.value("text", std::string()), {}};
            if (e.contains("keywords") && e["keywords"].is_array())
                for (const json& k : e["keywords"])
                    if (k.is_string())
                        element.keywords.push_back(k.get<std::string>());
            q.elements.push_back(std::move(element));
        }
    if (memoryAidJson) {
        const json aid = json::parse(*memoryAidJson, nullptr, false);
        if (aid.is_object() && aid.contains("letters") && aid["letters"].is_array()) {
            MemoryAidSource source{aid.value("word", std::string()), aid.value("basis", std::string()), {}};
            for (const json& letter : aid["letters"])
                if (letter.is_string())
                    source.letters.push_back(letter.get<std::string>());
            q.memoryAid = std::move(source);
        }
    }
    return q;
}

json Assessment::toJson() const {
    return json{{"score", score},
                {"scale_max", scaleMax},
                {"strengths", strengths},
                {"weaknesses", weaknesses},
                {"missing_elements", missingElements},
                {"improved_answer", improvedAnswer},
                {"memory_aid", memoryAid},
                {"method", method}};
}

Assessment RuleBasedAssessor::assess(const QuestionForAssessment& question,
                                     const std::string& answerText) const {
    Assessment out;
    out.method = "rule_based";
    const std::string answer = trim(answerText);
    const std::vector<std::string> raw = rawWords(answer);
    const std::vector<std::string> words = canonicalWords(answer);
    const int wordCount = static_cast<int>(raw.size());
    const Target& target = targetFor(question.format);

    const std::vector<std::string> questionWords = canonicalWords(question.text);
    const std::set<std::string> questionSet(questionWords.begin(), questionWords.end());
    const auto shared = std::count_if(words.begin(), words.end(),
                                      [&](const std::string& w) { return questionSet.count(w) > 0; });
    const bool pastedQuestion = wordCount > 0 && static_cast<double>(shared) / wordCount >= 0.75 &&
                                wordCount <= static_cast<int>(questionWords.size()) * 3 / 2;
    // Words the question itself supplies show nothing: a pasted-back question covers no element and
    // no part of the framework.
    const std::vector<std::string> answered = pastedQuestion ? std::vector<std::string>{} : words;

    // Coverage of the expected elements.
    std::vector<const ExpectedElement*> missing;
    int covered = 0;
    for (const ExpectedElement& element : question.elements) {
        std::string found;
        for (const std::string& keyword : element.keywords)
            if (findPhrase(answered, canonicalWords(keyword)) >= 0) {
                found = keyword;
                break;
            }
        if (found.empty()) {
            missing.push_back(&element);
            out.missingElements.push_back(element.text);
        } else {
            ++covered;
            out.strengths.push_back(element.text + " (you mentioned \"" + found + "\")");
        }
    }
    const double coverage = question.elements.empty() ? 0.5
                                                      : static_cast<double>(covered) /
                                                            static_cast<double>(question.elements.size());

    // The framework's parts, found and in order.
    double structure = sentenceCount(answer) >= 3 ? 0.6 : 0.2;
    std::vector<std::string> missingCues;
    if (question.memoryAid && !question.memoryAid->letters.empty()) {
        const MemoryAidSource& aid = *question.memoryAid;
        json letters = json::array();
        std::vector<long> positions;
        for (const std::string& cue : aid.letters) {
            const std::string key = lowerFirstWord(cue);
            std::vector<std::vector<std::string>> phrases{canonicalWords(key)};
            if (const auto it = cueSignals().find(key); it != cueSignals().end())
                phrases.insert(phrases.end(), it->second.begin(), it->second.end());
            const long at = key.empty() ? -1 : firstOf(answered, phrases);
            letters.push_back({{"cue", cue}, {"covered", at >= 0}});
            if (at >= 0)
                positions.push_back(at);
            else
                missingCues.push_back(cue);
        }
        out.memoryAid = {{"word", aid.word}, {"letters", letters}, {"basis", aid.basis}};
        const double found = static_cast<double>(positions.size()) / static_cast<double>(aid.letters.size());
        const bool inOrder = std::is_sorted(positions.begin(), positions.end());
        structure = found * (inOrder ? 1.0 : 0.6);
        // Naming the framework shows the candidate knows the shape, even where its parts are not
        // spelled out ("I would hand over with SBAR").
        if (findPhrase(answered, canonicalWords(aid.word)) >= 0)
            structure = std::max(structure, 0.6);
        if (positions.size() == aid.letters.size() && inOrder)
            out.strengths.push_back("Follows the " + aid.word + " structure in order");
        else if (!inOrder && positions.size() >= 2)
            out.weaknesses.push_back("The parts of " + aid.word + " come out of order; keep to " +
                                     joined(aid.letters, ", "));
        if (!missingCues.empty() && !positions.empty())
            out.weaknesses.push_back("Leaves out part of " + aid.word + ": " + joined(missingCues, ", "));
    } else {
        out.memoryAid = nullptr;
    }

    // Specificity, as the format asks for it.
    std::vector<std::string> absentSignals;
    int present = 0;
    for (const std::string& kind : target.signals) {
        bool found = false;
        if (kind == "number")
            found =
                std::any_of(answer.begin(), answer.end(), [](unsigned char c) { return std::isdigit(c); });
        else if (const auto it = specificitySignals().find(kind); it != specificitySignals().end())
            found = firstOf(answered, it->second) >= 0;
        if (found) {
            ++present;
            out.strengths.push_back(std::string("Gives ") + signalAdvice(kind));
        } else {
            absentSignals.push_back(kind);
            out.weaknesses.push_back(std::string("Add ") + signalAdvice(kind));
        }
    }
    const double specificity =
        target.signals.empty() ? 1.0
                               : static_cast<double>(present) / static_cast<double>(target.signals.size());

    // Length against the target.
    double lengthFit = 1.0;
    const std::string range = std::to_string(target.low) + "–" + std::to_string(target.high);
    if (wordCount < target.low) {
        lengthFit = static_cast<double>(wordCount) / target.low;
        out.weaknesses.push_back("At " + std::to_string(wordCount) + " words this is short for a " +
                                 question.format + " question; aim for about " + range + " words");
    } else if (wordCount > target.high * 3 / 2) {
        lengthFit = 0.7;
        out.weaknesses.push_back("At " + std::to_string(wordCount) + " words this is long; aim for about " +
                                 range + " words so the panel hears your main points");
    }

    // Shapes that are not an answer, whatever words they hold.
    int stops = 0;
    for (const std::string& w : raw)
        stops += isStopword(w) ? 1 : 0;
    const bool keywordList = wordCount >= 8 && static_cast<double>(stops) / wordCount < 0.2;
    if (keywordList)
        out.weaknesses.push_back("Reads as a list of key words; say what you would do in full sentences");
    if (pastedQuestion)
        out.weaknesses.push_back("Repeats the question instead of answering it");
    if (!question.elements.empty() && covered == 0)
        out.weaknesses.push_back("Does not touch any of the points this question is about");

    // Coverage weighs most: it is what the panel marks against. The square roots reward a partly
    // covered or somewhat short answer more than a straight line would.
    double score = 5.0 * (0.55 * std::sqrt(coverage) + 0.15 * structure + 0.15 * specificity +
                          0.15 * std::sqrt(lengthFit));
    if (wordCount < 40)
        score = std::min(score, 2.0);
    if (keywordList)
        score = std::min(score, 3.5);
    if (!question.elements.empty() && covered == 0)
        score = std::min(score, 1.5);
    if (pastedQuestion)
        score = std::min(score, 1.0);
    out.score = std::round(std::clamp(score, 0.0, 5.0) * 10.0) / 10.0;

    // The candidate's own words first, then what is missing, marked where only they know the facts.
    std::string improved = pastedQuestion || keywordList ? std::string() : answer;
    auto addLine = [&](const std::string& line) { improved += (improved.empty() ? "" : "\n\n") + line; };
    for (const ExpectedElement* element : missing)
        addLine("[Add: " + element->text +
                (element->keywords.empty() ? std::string()
                                           : " — for example, \"" + element->keywords.front() + "\"") +
                ".]");
    if (!missingCues.empty())
        addLine("[Add the " + joined(missingCues, ", ") +
                (missingCues.size() == 1 ? " part of " : " parts of ") + question.memoryAid->word + ".]");
    for (const std::string& kind : absentSignals)
        if (kind == "example" || kind == "outcome" || kind == "number" || kind == "reflection")
            addLine(std::string("[Your own facts: ") + signalAdvice(kind) + ".]");
    out.improvedAnswer = improved;
    return out;
}

const Assessor& standardAssessor() {
    static const RuleBasedAssessor assessor;
    return assessor;
}

} // namespace practice
