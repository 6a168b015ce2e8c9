#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

class Database;

namespace panelwise::bank {

// my_model_answer: {"access": "ok", "answer", "structure"} for a published question with a model
// answer; otherwise {"access": "no_answer"} (the question has none) or {"access": "not_found"}.
class MyModelAnswer {
  public:
    static nlohmann::json run(Database& db, const std::string& questionId);
};

} // namespace panelwise::bank
