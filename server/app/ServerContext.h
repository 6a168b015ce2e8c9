#pragma once
#include "app/ServerOptions.h"
#include "core/Clock.h"
#include "core/Jwt.h"
#include "db/Database.h"
#include "db/SchemaRegistry.h"
#include "mail/Outbox.h"

#include <filesystem>
#include <string>

// Everything a request handler may need, created once at start and shared by every thread.
struct ServerContext {
    ServerOptions options;
    std::filesystem::path dataDir;
    std::string baseUrl;
    std::string secret;
    Clock clock;
    Database db;
    SchemaRegistry schema;
    Jwt jwt;
    Outbox outbox;
    // Where emails go: the outbox, unless a test put its own mailer in.
    Mailer* mailer = &outbox;

    ServerContext(ServerOptions opts, std::filesystem::path data, std::string base, std::string key);

    std::filesystem::path objectsDir() const { return dataDir / "objects"; }
    // A MAC of a secret value, so that tokens and codes are never stored as they are.
    std::string digest(const std::string& purpose, const std::string& value) const;
};
