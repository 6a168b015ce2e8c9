#pragma once

#include "bank/store/QuestionFilter.h"

#include <nlohmann/json_fwd.hpp>

class Database;

namespace panelwise::bank {

// list_questions: the published questions that pass every filter, in the bank's order (pathway,
// category number, then the order of the content file).
class QuestionList {
  public:
    static nlohmann::json run(Database& db, const QuestionFilter& filter);
};

} // namespace panelwise::bank
