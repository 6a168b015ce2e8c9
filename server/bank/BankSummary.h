#pragma once

#include "bank/Bank.h"

#include <array>
#include <iosfwd>
#include <map>
#include <string>

namespace panelwise::bank {

// The counts a content writer and the bank's goals look at. Formats, difficulties and the flags are
// counted over published questions: only those reach a candidate.
class BankSummary {
  public:
    explicit BankSummary(const Bank& bank);

    int published() const { return _published; }
    int inReview() const { return _inReview; }
    int withModelAnswer() const { return _withModelAnswer; }
    int advanced() const { return _advanced; }
    int specialtySpecific() const { return _specialtySpecific; }
    int withFormat(const std::string& format) const;
    int withDifficulty(int difficulty) const;
    // Share of published questions that have a model answer, 0..1.
    double modelAnswerShare() const;

    // A readable report: reference counts, every category's counts, then the totals.
    void print(std::ostream& out) const;

  private:
    void count(const Question& question);
    void printPathway(std::ostream& out, const std::string& pathway) const;
    void printCategories(std::ostream& out) const;
    void printTotals(std::ostream& out) const;

    const Bank& _bank;
    int _published = 0;
    int _inReview = 0;
    int _withModelAnswer = 0;
    int _advanced = 0;
    int _specialtySpecific = 0;
    std::map<std::string, int> _formats;
    std::array<int, 5> _difficulties{}; // index 1..4; index 0 holds anything out of range
};

} // namespace panelwise::bank
