#pragma once
#include "http/Caller.h"

#include <functional>
#include <nlohmann/json.hpp>

struct ServerContext;
class StorageService;

struct FunctionCall {
    ServerContext& ctx;
    StorageService& storage;
    const Caller& caller;
    const nlohmann::json& body;
};

// A server function: takes the JSON body of a signed-in user and answers JSON, or throws
// ApiError::function with its rule code.
struct ServerFunction {
    std::function<nlohmann::json(FunctionCall&)> run;
};
