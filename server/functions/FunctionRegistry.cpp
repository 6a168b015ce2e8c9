#include "functions/FunctionRegistry.h"

#include "functions/handlers/FunctionList.h"

#include <stdexcept>

FunctionRegistry FunctionRegistry::standard() {
    FunctionRegistry registry;
    // Registration point: one line per file under functions/handlers.
    functions::addSecondStepFunctions(registry);
    functions::addAccountFunctions(registry);
    functions::addFeedbackFunctions(registry);
    return registry;
}

void FunctionRegistry::add(const std::string& name, ServerFunction function) {
    if (!_functions.emplace(name, std::move(function)).second)
        throw std::logic_error("function registered twice: " + name);
}

const ServerFunction* FunctionRegistry::find(const std::string& name) const {
    const auto it = _functions.find(name);
    return it == _functions.end() ? nullptr : &it->second;
}
