#pragma once
#include "http/Caller.h"

#include <functional>
#include <nlohmann/json.hpp>

class Clock;
class Database;
class Mailer;
class SecretMac;
class StorageService;
namespace writer {
class Writer;
}

// The parts of the server that functions use, shared by every call.
struct FunctionServices {
    Database& db;
    const Clock& clock;
    Mailer& mailer;
    const SecretMac& mac;
    StorageService& storage;
    // What writes assessments, follow-ups, profile sections, USPs, questions and job analyses.
    const writer::Writer& writer;
};

// One call: the services, the signed-in caller and the JSON body.
struct FunctionCall : FunctionServices {
    const Caller& caller;
    const nlohmann::json& body;
};

// A server function: takes the JSON body of a signed-in user and answers JSON, or throws
// ApiError::function with its rule code.
struct ServerFunction {
    std::function<nlohmann::json(FunctionCall&)> run;
};
