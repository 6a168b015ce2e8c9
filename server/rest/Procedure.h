#pragma once
#include "http/Caller.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class Clock;
class Database;

// The parts of the server that procedures use, shared by every call.
struct ProcedureServices {
    Database& db;
    const Clock& clock;
};

// One call: the services, the caller and the named parameters.
struct ProcedureCall : ProcedureServices {
    const Caller& caller;
    const nlohmann::json& params;
};

// A remote procedure of the data API: its named parameters (all optional on the wire, a missing
// one reads as null) and its body. Returning a discarded value answers 204 (void).
struct Procedure {
    std::vector<std::string> parameters;
    bool requiresUser = true;
    std::function<nlohmann::json(ProcedureCall&)> run;
    // Instead of run, for a procedure that keeps its answers ready: the reply as JSON text, sent
    // as it is (200).
    std::function<std::string(ProcedureCall&)> runText = nullptr;
};
