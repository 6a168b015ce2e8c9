#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

class Database;

namespace panelwise::bank {

// question_catalogue: the categories of a pathway with their counts for a specialty, the caller's
// personal questions per category, and each category's topics.
class QuestionCatalogue {
  public:
    // A null pathway means every active pathway; a null specialty means all specialties.
    static nlohmann::json run(Database& db, const std::optional<std::string>& pathway,
                              const std::optional<std::string>& specialty, const std::string& userId);
};

} // namespace panelwise::bank
