#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The one seam through which the practice engine has an answer assessed. The local server answers
// with rules (RuleBasedAssessor); a language-model service could stand behind the same interface.
namespace practice {

struct ExpectedElement {
    std::string text;
    std::vector<std::string> keywords;
};

struct MemoryAidSource {
    std::string word;
    std::string basis;
    std::vector<std::string> letters;
};

// What the assessor knows of the question: the bank's own data.
struct QuestionForAssessment {
    std::string text;
    std::string format; // knowledge | experience | scenario | reflective
    std::vector<ExpectedElement> elements;
    std::optional<MemoryAidSource> memoryAid;

    // From the bank's stored columns (expected_elements and memory_aid as JSON text).
    static QuestionForAssessment fromStored(const std::string& text, const std::string& format,
                                            const std::string& elementsJson,
                                            const std::optional<std::string>& memoryAidJson);
};

struct Assessment {
    double score = 0;
    int scaleMax = 5;
    std::vector<std::string> strengths;
    std::vector<std::string> weaknesses;
    std::vector<std::string> missingElements;
    std::string improvedAnswer;
    nlohmann::json memoryAid; // {word, letters:[{cue, covered}], basis} or null
    std::string method;

    nlohmann::json toJson() const;
};

class Assessor {
  public:
    virtual ~Assessor() = default;
    virtual Assessment assess(const QuestionForAssessment& question, const std::string& answer) const = 0;
};

// The assessor the server uses.
const Assessor& standardAssessor();

} // namespace practice
