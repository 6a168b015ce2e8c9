#include "rest/Params.h"

#include "core/ApiError.h"

namespace {
ApiError invalid(const char* name) {
    return ApiError::rest(400, "22023", std::string("invalid value for parameter ") + name);
}

const nlohmann::json& value(const nlohmann::json& params, const char* name) {
    static const nlohmann::json null;
    const auto it = params.find(name);
    return it == params.end() ? null : *it;
}
} // namespace

bool params::requireBool(const nlohmann::json& params, const char* name) {
    const auto& v = value(params, name);
    if (!v.is_boolean())
        throw invalid(name);
    return v.get<bool>();
}

std::string params::requireText(const nlohmann::json& params, const char* name) {
    const auto& v = value(params, name);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw invalid(name);
    return v.get<std::string>();
}

std::optional<std::string> params::optionalText(const nlohmann::json& params, const char* name) {
    const auto& v = value(params, name);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throw invalid(name);
    return v.get<std::string>();
}
