#include "http/Http.h"

#include <cstdio>
#include <iostream>

using nlohmann::json;

namespace http {

void writeError(httplib::Response& res, const ApiError& error) {
    for (const auto& [name, value] : error.headers())
        res.set_header(name, value);
    sendJson(res, error.status(), error.body());
}

ApiError faultFor(Service service) {
    switch (service) {
    case Service::Auth:
        return ApiError::auth(500, "unexpected_failure", "Unexpected failure, please try again.");
    case Service::Rest:
        return ApiError::rest(500, "XX000", "internal error");
    case Service::Storage:
        return ApiError::storage("500", "InternalError", "internal", "Internal server error");
    case Service::Functions:
        return ApiError::function(500, "internal_error");
    case Service::Dev:
        break;
    }
    return ApiError(500, json{{"message", "internal error"}});
}

ApiError tooLargeFor(Service service) {
    switch (service) {
    case Service::Auth:
        return ApiError::auth(413, "request_too_large", "Request body is too large.");
    case Service::Rest:
        return ApiError::rest(413, "PGRST413", "Payload Too Large");
    case Service::Storage:
        return ApiError::storage("413", "EntityTooLarge", "Payload too large",
                                 "The object exceeded the maximum allowed size");
    case Service::Functions:
        return ApiError::function(413, "payload_too_large");
    case Service::Dev:
        break;
    }
    return ApiError(413, json{{"message", "Payload Too Large"}});
}

ApiError badJsonFor(Service service) {
    switch (service) {
    case Service::Auth:
        return ApiError::auth(400, "bad_json", "Could not parse request body as JSON.");
    case Service::Rest:
        return ApiError::rest(400, "PGRST102", "Empty or invalid json");
    case Service::Storage:
        return ApiError::storage("400", "InvalidRequest", "Bad Request",
                                 "The request body is not valid JSON");
    case Service::Functions:
        return ApiError::function(400, "invalid_json");
    case Service::Dev:
        break;
    }
    return ApiError(400, json{{"message", "invalid JSON"}});
}

httplib::Server::Handler guarded(Service service, Handler handler) {
    return [service, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        try {
            handler(req, res);
        } catch (const ApiError& error) {
            writeError(res, error);
        } catch (const std::exception& error) {
            std::cerr << "panelwise-server: " << req.method << " " << req.path << " failed: " << error.what()
                      << std::endl;
            writeError(res, faultFor(service));
        }
    };
}

void sendJson(httplib::Response& res, int status, const json& body, const char* contentType) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), contentType);
}

json parseBody(const httplib::Request& req, Service service, const json& emptyValue) {
    if (req.body.size() > kMaxJsonBody)
        throw tooLargeFor(service);
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos)
        return emptyValue;
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        throw badJsonFor(service);
    return body;
}

bool isLoopback(const httplib::Request& req) {
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" ||
           req.remote_addr == "::ffff:127.0.0.1";
}

std::string urlEncode(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace http
