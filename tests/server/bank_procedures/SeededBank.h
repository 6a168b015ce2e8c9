#pragma once

#include "bank/Bank.h"

#include <optional>
#include <string>
#include <vector>

// The content the server seeds from, read the same way, so that expectations follow the content
// as writers change it.
class SeededBank {
  public:
    static const SeededBank& instance();

    const panelwise::bank::Bank& bank() const { return _bank; }
    std::vector<const panelwise::bank::Category*> categoriesOf(const std::string& pathway) const;
    const panelwise::bank::Question* findQuestion(bool (*predicate)(const panelwise::bank::Question&)) const;
    // Published questions of a category that a specialty filter keeps (general ones and its own).
    static int published(const panelwise::bank::Category& category,
                         const std::optional<std::string>& specialty,
                         const std::optional<std::string>& topic = std::nullopt);
    static bool keeps(const panelwise::bank::Question& question, const std::optional<std::string>& specialty);
    int publishedInActivePathways() const;
    std::string specialtyName(const std::string& code) const;

  private:
    SeededBank();
    panelwise::bank::Bank _bank;
};
