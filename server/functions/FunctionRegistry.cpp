#include "functions/FunctionRegistry.h"

#include "functions/handlers/FunctionList.h"

FunctionRegistry FunctionRegistry::standard() {
    FunctionRegistry registry;
    // Registration point: one line per file under functions/handlers.
    functions::addSecondStepFunctions(registry);
    functions::addAccountFunctions(registry);
    functions::addFeedbackFunctions(registry);
    functions::addPracticeFunctions(registry);
    functions::addCvFunctions(registry);
    functions::addUspFunctions(registry);
    functions::addJobFunctions(registry);
    return registry;
}
