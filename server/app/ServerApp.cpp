#include "app/ServerApp.h"

#include "app/DataDirectory.h"
#include "auth/AccountService.h"
#include "auth/AuthRoutes.h"
#include "auth/AuthThrottles.h"
#include "auth/EmailTokens.h"
#include "auth/RecoveryService.h"
#include "auth/SessionService.h"
#include "auth/SessionTokens.h"
#include "bank/store/BankLoader.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "core/Jwt.h"
#include "core/SecretMac.h"
#include "db/Database.h"
#include "db/Migrator.h"
#include "db/SchemaRegistry.h"
#include "dev/DevRoutes.h"
#include "functions/FunctionRegistry.h"
#include "functions/FunctionRoutes.h"
#include "http/CallerResolver.h"
#include "http/Http.h"
#include "mail/Outbox.h"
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
    return req.method == "GET" &&
           (req.path == "/auth/v1/verify" || req.path.starts_with("/storage/v1/object/sign/"));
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
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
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
    const int port = _options.port == 0
                         ? server.bind_to_any_port(_options.host)
                         : (server.bind_to_port(_options.host, _options.port) ? _options.port : -1);
    if (port <= 0) {
        std::cerr << "panelwise-server: cannot listen on " << _options.host << ":" << _options.port
                  << std::endl;
        return 1;
    }

    // Built once and shared by every request thread; each service is handed only what it uses.
    const std::string base = baseUrl(_options.host, port);
    Clock clock;
    Database db((dataDir / "panelwise.db").string());
    Migrator::apply(db, Migrator::all());
    if (!_options.contentDir.empty())
        panelwise::bank::BankLoader(db).loadAtStart(_options.contentDir, std::cerr);
    const SchemaRegistry schema = SchemaRegistry::standard();
    const ProcedureRegistry procedures = ProcedureRegistry::standard();
    const FunctionRegistry functions = FunctionRegistry::standard();
    const Jwt jwt(secret);
    const SecretMac mac(secret);
    Outbox outbox(dataDir / "outbox", clock);

    SessionTokens tokens(db, clock, jwt, mac, base + "/auth/v1", _options.anonKey);
    AuthThrottles throttles(clock);
    EmailTokens emailTokens(db, clock, mac);
    AccountService accounts(db, clock, outbox, emailTokens, tokens, throttles,
                            AuthSettings{base, _options.confirmEmail, _options.allowedRedirects});
    SessionService sessions(db, clock, tokens, throttles);
    RecoveryService recovery(db, clock, outbox, emailTokens, tokens, throttles);
    const CallerResolver callers(tokens);
    RestService rest(db, schema, clock);
    StorageService storage(db, clock, jwt, dataDir / "objects");

    installGateway(server, _options.anonKey);
    registerAuthRoutes(server, AuthServices{accounts, sessions, recovery, tokens});
    registerRestRoutes(server, rest, procedures, ProcedureServices{db, clock}, callers);
    registerStorageRoutes(server, storage, callers);
    registerFunctionRoutes(server, functions, FunctionServices{db, clock, outbox, mac, storage}, callers);
    registerDevRoutes(server, outbox, clock, _options.testClock);

    stopOnSignal(server, signals);
    std::cout << "panelwise-server listening on " << base << " (data in " << dataDir.string() << ")"
              << std::endl;
    const bool ok = server.listen_after_bind();
    std::cout << "panelwise-server stopped" << std::endl;
    return ok ? 0 : 1;
}
