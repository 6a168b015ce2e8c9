#include "functions/FunctionRoutes.h"

#include "functions/FunctionRegistry.h"
#include "http/CallerResolver.h"
#include "http/Http.h"

void registerFunctionRoutes(httplib::Server& server, const FunctionRegistry& functions,
                            FunctionServices services, const CallerResolver& callers) {
    server.Post(
        R"(/functions/v1/([^/]+))",
        http::guarded(Service::Functions, [&, services](const httplib::Request& req, httplib::Response& res) {
            const ServerFunction* function = functions.find(req.matches[1]);
            if (!function)
                throw ApiError::function(404, "not_found");
            const Caller caller = callers.resolve(req, Service::Functions);
            if (caller.anonymous)
                throw ApiError::function(401, "not_authenticated");
            const nlohmann::json body = http::parseBody(req, Service::Functions);
            if (!body.is_object())
                throw ApiError::function(400, "invalid_request");
            FunctionCall call{services, caller, body};
            http::sendJson(res, 200, function->run(call));
        }));
}
