#pragma once
#include "practice/Assessor.h"

namespace practice {

// Scores an answer from the bank's own data, the same way every time, and says why:
//  - coverage: each expected element counts when one of its key words or phrases occurs (stems and
//    the synonym list, so "apologised" meets "apologise" and "sorry");
//  - structure: the parts of the question's framework (STAR, SBAR, SPIKES…) found, and in order;
//  - specificity: the signals the format asks for (a real example, numbers, an outcome, reflection,
//    the evidence or guidance relied on, the actions taken);
//  - length against the format's target.
// A two-line answer, the question pasted back and a bare list of key words are capped, whatever
// words they contain.
class RuleBasedAssessor : public Assessor {
  public:
    Assessment assess(const QuestionForAssessment& question, const std::string& answer) const override;
};

} // namespace practice
