#pragma once
#include "rest/Procedure.h"

#include <httplib.h>

class CallerResolver;
class ProcedureRegistry;
class RestService;

// Mounts /rest/v1: tables and remote procedures.
void registerRestRoutes(httplib::Server& server, RestService& rest, const ProcedureRegistry& procedures,
                        ProcedureServices services, const CallerResolver& callers);
