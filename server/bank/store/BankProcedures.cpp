#include "bank/store/BankCache.h"
#include "bank/store/MyModelAnswer.h"
#include "bank/store/QuestionDetail.h"
#include "core/ApiError.h"
#include "db/Database.h"
#include "rest/Params.h"
#include "rest/ProcedureRegistry.h"
#include "rest/procedures/ProcedureList.h"

#include <cmath>
#include <limits>
#include <memory>

using nlohmann::json;
using namespace panelwise::bank;

namespace {

// A whole number, or null for no filter. A fractional or non-numeric value is the caller's error.
std::optional<int> optionalInteger(const json& params, const char* name) {
    const auto it = params.find(name);
    if (it == params.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            return static_cast<int>(value);
        }
    } else if (it->is_number_float()) {
        const double value = it->get<double>();
        if (std::trunc(value) == value && std::abs(value) < 1e9) {
            return static_cast<int>(value);
        }
    }
    throw ApiError::rest(400, "22023", std::string("invalid value for parameter ") + name);
}

QuestionFilter listFilter(const json& params) {
    return {.pathway = params::optionalText(params, "p_pathway"),
            .category = optionalInteger(params, "p_category"),
            .specialty = params::optionalText(params, "p_specialty"),
            .subcategory = params::optionalText(params, "p_subcategory"),
            .format = params::optionalText(params, "p_format")};
}

// An absent identifier names no question: the reply is the same as for an unknown one.
json questionDetail(ProcedureCall& call) {
    const auto id = params::optionalText(call.params, "p_id");
    return id ? QuestionDetail::run(call.db, *id) : json(nullptr);
}

json myModelAnswer(ProcedureCall& call) {
    const auto id = params::optionalText(call.params, "p_question");
    return MyModelAnswer::run(call.db, id.value_or(std::string()));
}

} // namespace

void procedures::addBankProcedures(ProcedureRegistry& registry) {
    // The catalogue and the lists are the bank screen's every request: kept ready, see BankCache.
    const auto cache = std::make_shared<BankCache>();
    registry.add("question_catalogue",
                 {.parameters = {"p_pathway", "p_specialty"}, .runText = [cache](ProcedureCall& call) {
                      return cache->catalogue(call.db, params::optionalText(call.params, "p_pathway"),
                                              params::optionalText(call.params, "p_specialty"),
                                              call.caller.userId);
                  }});
    registry.add(
        "list_questions",
        {.parameters = {"p_pathway", "p_category", "p_specialty", "p_subcategory", "p_format"},
         .runText = [cache](ProcedureCall& call) { return cache->list(call.db, listFilter(call.params)); }});
    registry.add("question_detail", {{"p_id"}, true, questionDetail});
    registry.add("my_model_answer", {{"p_question"}, true, myModelAnswer});
}
