#include "rest/RestRoutes.h"

#include "http/CallerResolver.h"
#include "http/Http.h"
#include "rest/ProcedureRegistry.h"
#include "rest/QueryParser.h"
#include "rest/RestService.h"

using nlohmann::json;

namespace {
constexpr const char* kObjectType = "application/vnd.pgrst.object+json";

bool wantsObject(const httplib::Request& req) {
    return req.get_header_value("Accept").find(kObjectType) != std::string::npos;
}

bool wantsRows(const httplib::Request& req) {
    return req.get_header_value("Prefer").find("return=representation") != std::string::npos;
}

// Answers rows as an array, or as one object when the client asked for exactly one.
void sendRows(const httplib::Request& req, httplib::Response& res, int status, const json& rows) {
    if (!wantsObject(req)) {
        res.set_header("Content-Range", rows.empty() ? "*/*" : "0-" + std::to_string(rows.size() - 1) + "/*");
        http::sendJson(res, status, rows);
        return;
    }
    if (rows.size() != 1)
        throw RestService::notOneRow(rows.size());
    http::sendJson(res, status, rows.front(), "application/vnd.pgrst.object+json; charset=utf-8");
}

// A single-object write is checked inside its transaction (see Returning), so that a refusal
// leaves nothing written.
Returning returning(const httplib::Request& req) {
    if (!wantsRows(req))
        return Returning::Nothing;
    return wantsObject(req) ? Returning::OneRow : Returning::Rows;
}

void sendWritten(const httplib::Request& req, httplib::Response& res, int minimalStatus, int rowsStatus,
                 const json& rows) {
    if (wantsRows(req))
        sendRows(req, res, rowsStatus, rows);
    else
        res.status = minimalStatus;
}

// The procedure that `name` and the body's parameter names call, once the caller may call it.
const Procedure& procedureFor(const ProcedureRegistry& procedures, const std::string& name,
                              const Caller& caller, const json& body) {
    const Procedure* procedure = procedures.find(name);
    std::string signature;
    if (procedure)
        for (const std::string& p : procedure->parameters)
            signature += (signature.empty() ? "" : ", ") + p;
    bool matches = procedure != nullptr;
    if (matches)
        for (const auto& [key, value] : body.items())
            if (std::find(procedure->parameters.begin(), procedure->parameters.end(), key) ==
                procedure->parameters.end())
                matches = false;
    if (!matches)
        throw ApiError::rest(404, "PGRST202",
                             "Could not find the function public." + name + " in the schema cache", nullptr,
                             procedure ? json("Parameters: " + signature) : json(nullptr));
    if (procedure->requiresUser && caller.anonymous)
        throw ApiError::accessDenied(true, "permission denied for function " + name);
    return *procedure;
}
} // namespace

void registerRestRoutes(httplib::Server& server, RestService& rest, const ProcedureRegistry& procedures,
                        ProcedureServices services, const CallerResolver& callers) {
    auto guarded = [](http::Handler h) { return http::guarded(Service::Rest, std::move(h)); };
    server.Post(R"(/rest/v1/rpc/([^/]+))", guarded([&, services](const auto& req, auto& res) {
                    const Caller caller = callers.resolve(req, Service::Rest);
                    const json body = http::parseBody(req, Service::Rest);
                    if (!body.is_object())
                        throw ApiError::rest(400, "PGRST102", "Empty or invalid json");
                    const Procedure& procedure = procedureFor(procedures, req.matches[1], caller, body);
                    ProcedureCall call{services, caller, body};
                    if (procedure.runText) {
                        res.status = 200;
                        res.set_content(procedure.runText(call), "application/json; charset=utf-8");
                        return;
                    }
                    const json result = procedure.run(call);
                    if (result.is_discarded())
                        res.status = 204;
                    else
                        http::sendJson(res, 200, result);
                }));
    server.Get(R"(/rest/v1/([^/]+))", guarded([&](const auto& req, auto& res) {
                   const Caller caller = callers.resolve(req, Service::Rest);
                   const TableSpec& table = rest.table(req.matches[1]);
                   sendRows(req, res, 200, rest.select(caller, table, QueryParser::parse(req.params)));
               }));
    server.Post(R"(/rest/v1/([^/]+))", guarded([&](const auto& req, auto& res) {
                    const Caller caller = callers.resolve(req, Service::Rest);
                    const TableSpec& table = rest.table(req.matches[1]);
                    const Query query = QueryParser::parse(req.params);
                    const json body = http::parseBody(req, Service::Rest, json());
                    sendWritten(req, res, 201, 201, rest.insert(caller, table, body, query, returning(req)));
                }));
    server.Patch(R"(/rest/v1/([^/]+))", guarded([&](const auto& req, auto& res) {
                     const Caller caller = callers.resolve(req, Service::Rest);
                     const TableSpec& table = rest.table(req.matches[1]);
                     const Query query = QueryParser::parse(req.params);
                     const json body = http::parseBody(req, Service::Rest, json());
                     sendWritten(req, res, 204, 200, rest.update(caller, table, body, query, returning(req)));
                 }));
    server.Delete(R"(/rest/v1/([^/]+))", guarded([&](const auto& req, auto& res) {
                      const Caller caller = callers.resolve(req, Service::Rest);
                      const TableSpec& table = rest.table(req.matches[1]);
                      sendWritten(req, res, 204, 200,
                                  rest.remove(caller, table, QueryParser::parse(req.params), returning(req)));
                  }));
}
