#pragma once

class FunctionRegistry;

namespace functions {
void addSecondStepFunctions(FunctionRegistry& registry);
void addAccountFunctions(FunctionRegistry& registry);
void addFeedbackFunctions(FunctionRegistry& registry);
void addPracticeFunctions(FunctionRegistry& registry);
void addCvFunctions(FunctionRegistry& registry);
void addUspFunctions(FunctionRegistry& registry);
void addJobFunctions(FunctionRegistry& registry);
} // namespace functions
