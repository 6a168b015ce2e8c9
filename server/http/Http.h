#pragma once
#include "core/ApiError.h"
#include "http/Service.h"

#include <functional>
#include <httplib.h>
#include <nlohmann/json.hpp>

// Small helpers shared by the route files: JSON in and out, and one place that turns every
// exception into the right error reply.
namespace http {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

constexpr std::size_t kMaxJsonBody = 1024 * 1024;

// Wraps a handler so that nothing escapes it: ApiError becomes its reply, anything else a 500.
httplib::Server::Handler guarded(Service service, Handler handler);
void writeError(httplib::Response& res, const ApiError& error);
ApiError faultFor(Service service);
// The error a service gives for a body that is too large or is not valid JSON.
ApiError tooLargeFor(Service service);
ApiError badJsonFor(Service service);

void sendJson(httplib::Response& res, int status, const nlohmann::json& body,
              const char* contentType = "application/json; charset=utf-8");
// Parses the body as JSON (an empty body reads as `emptyValue`).
nlohmann::json parseBody(const httplib::Request& req, Service service,
                         const nlohmann::json& emptyValue = nlohmann::json::object());
bool isLoopback(const httplib::Request& req);
std::string urlEncode(const std::string& text);

} // namespace http
