#pragma once
#include <httplib.h>

class CallerResolver;
class ProcedureRegistry;
class RestService;
struct ServerContext;

// Mounts /rest/v1: tables and remote procedures.
void registerRestRoutes(httplib::Server& server, ServerContext& ctx, RestService& rest,
                        const ProcedureRegistry& procedures, const CallerResolver& callers);
