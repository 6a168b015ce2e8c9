#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Database;

namespace panelwise::bank {

// question_catalogue: the categories of a pathway with their counts for a specialty, the caller's
// personal questions per category, and each category's topics.
class QuestionCatalogue {
  public:
    // A null pathway means every active pathway; a null specialty means all specialties.
    static nlohmann::json run(Database& db, const std::optional<std::string>& pathway,
                              const std::optional<std::string>& specialty, const std::string& userId);

    // The catalogue in two parts: the categories with every field but "personal", the same for
    // every candidate while the bank stays as it is, and the caller's personal counts by category id.
    struct Category {
        std::string id;
        nlohmann::json fields;
    };
    static std::vector<Category> categories(Database& db, const std::optional<std::string>& pathway,
                                            const std::optional<std::string>& specialty);
    static std::map<std::string, std::int64_t> personalCounts(Database& db, const std::string& userId);
};

} // namespace panelwise::bank
