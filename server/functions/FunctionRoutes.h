#pragma once
#include "functions/ServerFunction.h"

#include <httplib.h>

class CallerResolver;
class FunctionRegistry;

// Mounts /functions/v1.
void registerFunctionRoutes(httplib::Server& server, const FunctionRegistry& functions,
                            FunctionServices services, const CallerResolver& callers);
