#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

class Database;

namespace panelwise::bank {

// question_detail: everything the bank holds about one question, or null when no published
// question of a visible category has that identifier.
class QuestionDetail {
  public:
    static nlohmann::json run(Database& db, const std::string& id);
};

} // namespace panelwise::bank
