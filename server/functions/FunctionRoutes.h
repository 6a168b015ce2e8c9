#pragma once
#include <httplib.h>

class CallerResolver;
class FunctionRegistry;
class StorageService;
struct ServerContext;

// Mounts /functions/v1.
void registerFunctionRoutes(httplib::Server& server, ServerContext& ctx, StorageService& storage,
                            const FunctionRegistry& functions, const CallerResolver& callers);
