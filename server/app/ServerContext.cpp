#include "app/ServerContext.h"

#include "core/Crypto.h"

ServerContext::ServerContext(ServerOptions opts, std::filesystem::path data, std::string base, std::string key)
    : options(std::move(opts)),
      dataDir(std::move(data)),
      baseUrl(std::move(base)),
      secret(std::move(key)),
      db((dataDir / "panelwise.db").string()),
      schema(SchemaRegistry::standard()),
      jwt(secret),
      outbox(dataDir / "outbox", clock) {}

std::string ServerContext::digest(const std::string& purpose, const std::string& value) const {
    return crypto::hex(crypto::hmacSha256(secret, purpose + "\n" + value));
}
