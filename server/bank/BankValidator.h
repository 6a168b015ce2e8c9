#pragma once

#include "bank/Bank.h"
#include "bank/Problem.h"

#include <map>
#include <string>
#include <vector>

namespace panelwise::bank {

// The rules between fields and between files: unique codes, references that exist, values from
// the closed vocabularies, and the minimum content of every question and category. It sees the
// whole bank at once so that every fault is reported in one run.
class BankValidator {
  public:
    explicit BankValidator(const Bank& bank) : _bank(bank) {}

    std::vector<Problem> validate();

  private:
    void checkReference();
    void checkCategory(const Category& category);
    void checkTopics(const Category& category);
    void checkQuestion(const Category& category, const Question& question);
    void checkVocabulary(const Category& category, const Question& question);
    void checkSpecialties(const Category& category, const Question& question);
    void checkContent(const Category& category, const Question& question);
    void checkElements(const Category& category, const Question& question);
    void checkMemoryAid(const Category& category, const Question& question);
    void checkReferences(const Category& category, const Question& question);
    void checkActivePathwaysHaveCategories();

    void add(const std::string& file, int line, std::string message);

    const Bank& _bank;
    std::vector<Problem> _problems;
    // First place each unique code was seen, to point at both copies of a duplicate.
    std::map<std::string, std::string> _questionCodes;
    std::map<std::string, std::string> _categoryNumbers;
    std::map<std::string, std::string> _categoryCodes;
};

} // namespace panelwise::bank
