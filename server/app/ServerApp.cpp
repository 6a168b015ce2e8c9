#include "app/ServerApp.h"

#include "app/DataDirectory.h"
#include "app/ServerContext.h"
#include "auth/AuthRoutes.h"
#include "auth/AuthService.h"
#include "bank/store/BankLoader.h"
#include "core/Crypto.h"
#include "db/Migrator.h"
#include "dev/DevRoutes.h"
#include "functions/FunctionRegistry.h"
#include "functions/FunctionRoutes.h"
#include "http/CallerResolver.h"
#include "http/Http.h"
#include "rest/ProcedureRegistry.h"
#include "rest/RestRoutes.h"
#include "rest/RestService.h"
#include "storage/StorageRoutes.h"
#include "storage/StorageService.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using nlohmann::json;

namespace {
Service serviceOf(const std::string& path) {
    if (path.starts_with("/auth/v1"))
        return Service::Auth;
    if (path.starts_with("/rest/v1"))
        return Service::Rest;
    if (path.starts_with("/storage/v1"))
        return Service::Storage;
    if (path.starts_with("/functions/v1"))
        return Service::Functions;
    return Service::Dev;
}

// Addresses that are opened from an email or a browser and carry their own credential.
bool needsNoKey(const httplib::Request& req) {
    return req.method == "GET" && (req.path == "/auth/v1/verify" || req.path.starts_with("/storage/v1/object/sign/"));
}

void installGateway(httplib::Server& server, const std::string& anonKey) {
    server.set_pre_routing_handler([anonKey](const httplib::Request& req, httplib::Response& res) {
        if (serviceOf(req.path) == Service::Dev || needsNoKey(req))
            return httplib::Server::HandlerResponse::Unhandled;
        const std::string key = req.get_header_value("apikey");
        if (key.empty() && !req.has_header("apikey")) {
            http::writeError(res, ApiError::gateway(401, "No API key found in request"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!crypto::equalConstantTime(key, anonKey)) {
            http::writeError(res, ApiError::gateway(401, "Invalid API key"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Fills in bodies for replies that the HTTP library produced itself (no route, too large).
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                     httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        const Service service = serviceOf(req.path);
        if (res.status == 413) {
            http::writeError(res, http::tooLargeFor(service));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (res.status == 404) {
            http::sendJson(res, 404, json{{"message", "no route for " + req.method + " " + req.path}});
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));
}

std::string baseUrl(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Waits for SIGINT or SIGTERM on its own thread and stops the server from there.
void stopOnSignal(httplib::Server& server, sigset_t signals) {
    std::thread([&server, signals]() {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    }).detach();
}
} // namespace

int ServerApp::run() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Database, objects, outbox and secret are the owner's alone.
    ::umask(077);

    crypto::initialise();
    const std::filesystem::path dataDir(_options.dataDir);
    DataDirectory::prepare(dataDir);
    const std::string secret = DataDirectory::loadSecret(dataDir);

    httplib::Server server;
    server.set_payload_max_length(StorageService::kMaxObjectBytes + 1024 * 1024);
    // Replies go out as a header write and a body write; without this the body waits for the
    // client's delayed acknowledgement (about 40 ms on Linux) on every request.
    server.set_tcp_nodelay(true);
    const int port = _options.port == 0 ? server.bind_to_any_port(_options.host)
                                        : (server.bind_to_port(_options.host, _options.port) ? _options.port : -1);
    if (port <= 0) {
        std::cerr << "panelwise-server: cannot listen on " << _options.host << ":" << _options.port << std::endl;
        return 1;
    }

    ServerContext ctx(_options, dataDir, baseUrl(_options.host, port), secret);
    Migrator::apply(ctx.db, Migrator::all());
    if (!_options.contentDir.empty())
        panelwise::bank::BankLoader(ctx.db).loadAtStart(_options.contentDir, std::cerr);
    AuthService auth(ctx);
    CallerResolver callers(auth.tokens());
    RestService rest(ctx);
    StorageService storage(ctx);
    const ProcedureRegistry procedures = ProcedureRegistry::standard();
    const FunctionRegistry functions = FunctionRegistry::standard();

    installGateway(server, _options.anonKey);
    registerAuthRoutes(server, auth);
    registerRestRoutes(server, ctx, rest, procedures, callers);
    registerStorageRoutes(server, storage, callers);
    registerFunctionRoutes(server, ctx, storage, functions, callers);
    registerDevRoutes(server, ctx);

    stopOnSignal(server, signals);
    std::cout << "panelwise-server listening on " << ctx.baseUrl << " (data in " << dataDir.string() << ")"
              << std::endl;
    const bool ok = server.listen_after_bind();
    std::cout << "panelwise-server stopped" << std::endl;
    return ok ? 0 : 1;
}
